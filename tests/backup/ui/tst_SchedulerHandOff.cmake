# The window hands a task to the real TbxScheduler executable, on private
# D-Bus buses with a mocked logind, so no real session service is touched.
if(NOT TARGET TbxScheduler)
    return()
endif()
project_add_qtest(tst_SchedulerHandOff
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_SchedulerHandOff.cpp
    LIBS backup_ui scheduler_core test_support)
target_compile_definitions(tst_SchedulerHandOff PRIVATE TBXSCHEDULER_PATH="$<TARGET_FILE:TbxScheduler>"
                                                    SARVENTO_FOLDER="$<TARGET_FILE_DIR:Sarvento>/")
add_dependencies(tst_SchedulerHandOff TbxScheduler)
set_property(TARGET tst_SchedulerHandOff PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
