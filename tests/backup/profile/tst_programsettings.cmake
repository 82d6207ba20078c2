# Uses the write probe of tst_profilefile.cmake to write the settings file as
# an unprivileged user.
project_add_qtest(tst_programsettings
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_programsettings.cpp
    LIBS backup_profile test_support)
target_compile_definitions(tst_programsettings PRIVATE
    PROFILE_WRITE_PROBE="$<TARGET_FILE:profile_write_probe>")
add_dependencies(tst_programsettings profile_write_probe)
