# Help from the windows, and the help pages the build puts beside the program in the build tree.
project_add_qtest(tst_HelpFromWindows
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_HelpFromWindows.cpp
    LIBS backup_ui test_support)
target_compile_definitions(tst_HelpFromWindows PRIVATE SARVENTO_FOLDER="$<TARGET_FILE_DIR:Sarvento>/")
add_dependencies(tst_HelpFromWindows sarvento_help_pages)
