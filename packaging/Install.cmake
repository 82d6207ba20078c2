# What `cmake --install` puts where. Everything the programs look up at run
# time lies below <prefix>/share/sarvento and is found relative to the
# executable (<prefix>/bin), so no build or install path is compiled in.
include(GNUInstallDirs)

if(NOT TARGET Sarvento OR NOT TARGET TbxScheduler)
    return()
endif()

set(PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR})
set(SARVENTO_DATA_DIR ${CMAKE_INSTALL_DATADIR}/sarvento)
set(APP_IDS de.tembrix.Sarvento de.tembrix.TbxScheduler)

install(TARGETS Sarvento TbxScheduler RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Sarvento's windows and end sound: private modules the executable loads on
# demand from their private folder (the same path relative to bin as in the
# build tree), no libraries for other programs.
install(TARGETS sarvento-windows sarvento-sound LIBRARY DESTINATION ${SARVENTO_MODULE_DIR})

# Icons: the drawings are SVG; the sizes a theme looks for are rendered from
# them at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(ICON_SIZES 16 22 24 32 48 64 128 256)
set(rendered_icons)
foreach(id IN LISTS APP_IDS)
    set(svg ${PACKAGING_DIR}/icons/${id}.svg)
    install(FILES ${svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
    foreach(size IN LISTS ICON_SIZES)
        set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/${id}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg}
            DEPENDS ${svg} VERBATIM)
        list(APPEND rendered_icons ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
endforeach()
add_custom_target(program_icons ALL DEPENDS ${rendered_icons})

# Launchers and AppStream metadata. The release date follows
# SOURCE_DATE_EPOCH when it is set, so packages build reproducibly.
string(TIMESTAMP RELEASE_DATE "%Y-%m-%d" UTC)
foreach(id IN LISTS APP_IDS)
    install(FILES ${PACKAGING_DIR}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    configure_file(${PACKAGING_DIR}/${id}.metainfo.xml ${CMAKE_BINARY_DIR}/metainfo/${id}.metainfo.xml @ONLY)
    install(FILES ${CMAKE_BINARY_DIR}/metainfo/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endforeach()

# German help: one page per help context, and the screenshots they show.
install(DIRECTORY ${PACKAGING_DIR}/hilfe/ DESTINATION ${SARVENTO_DATA_DIR}/hilfe)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/screenshots/ DESTINATION ${SARVENTO_DATA_DIR}/hilfe/bilder
        FILES_MATCHING PATTERN "*.png")

# The PDF manuals, laid out by Qt from the same help pages (with their
# pictures in a staged copy of the help folder). The programs show their
# "Handbuch" command when the manual lies in the installed help folder.
add_executable(help_manual ${PACKAGING_DIR}/manual/HelpManual.cpp)
target_link_libraries(help_manual PRIVATE Qt6::Gui)
file(GLOB help_sources CONFIGURE_DEPENDS ${PACKAGING_DIR}/hilfe/*/*.html ${PROJECT_SOURCE_DIR}/docs/screenshots/*.png)
set(help_stage ${CMAKE_BINARY_DIR}/manual/hilfe)
set(manuals)
foreach(program_and_title "Sarvento|Sarvento" "TbxScheduler|Tembrix Scheduler")
    string(REPLACE "|" ";" program_and_title "${program_and_title}")
    list(GET program_and_title 0 program)
    list(GET program_and_title 1 title)
    set(manual ${CMAKE_BINARY_DIR}/manual/${program}.pdf)
    add_custom_command(OUTPUT ${manual}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PACKAGING_DIR}/hilfe ${help_stage}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/docs/screenshots ${help_stage}/bilder
        COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
                $<TARGET_FILE:help_manual> ${help_stage} ${program} ${title} ${PROJECT_VERSION} ${manual}
        DEPENDS help_manual ${help_sources} VERBATIM)
    list(APPEND manuals ${manual})
endforeach()
add_custom_target(help_manuals ALL DEPENDS ${manuals})
install(FILES ${manuals} DESTINATION ${SARVENTO_DATA_DIR}/hilfe)

# Manual pages (German, section 1), compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(man_pages)
foreach(program Sarvento TbxScheduler)
    configure_file(${PACKAGING_DIR}/man/${program}.1 ${CMAKE_BINARY_DIR}/man/${program}.1 @ONLY)
    set(page ${CMAKE_BINARY_DIR}/man/${program}.1.gz)
    add_custom_command(OUTPUT ${page}
        COMMAND ${GZIP} -9 -n -f -k ${CMAKE_BINARY_DIR}/man/${program}.1
        DEPENDS ${CMAKE_BINARY_DIR}/man/${program}.1 VERBATIM)
    list(APPEND man_pages ${page})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Qt's own German texts, beside the programs' other data.
find_file(QTBASE_DE_QM qtbase_de.qm
    PATHS ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS} /usr/share/qt6/translations
    NO_DEFAULT_PATH REQUIRED)
install(FILES ${QTBASE_DE_QM} DESTINATION ${SARVENTO_DATA_DIR}/translations)

include(${PACKAGING_DIR}/Package.cmake OPTIONAL)
