# Runs the real TbxScheduler executable (offscreen) on private D-Bus buses with a mocked logind.
if(NOT TARGET TbxScheduler)
    return()
endif()
project_add_qtest(tst_program
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_program.cpp ${PROJECT_SOURCE_DIR}/tests/platform/tst_logindmock.h
    LIBS scheduler_core test_support Qt6::DBus)
target_include_directories(tst_program PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
target_compile_definitions(tst_program PRIVATE TBXSCHEDULER_PATH="$<TARGET_FILE:TbxScheduler>")
add_dependencies(tst_program TbxScheduler)
# A failing backup run as a task's program.
if(TARGET Sarvento)
    target_compile_definitions(tst_program PRIVATE SARVENTO_PATH="$<TARGET_FILE:Sarvento>")
    add_dependencies(tst_program Sarvento)
endif()
set_property(TARGET tst_program PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
