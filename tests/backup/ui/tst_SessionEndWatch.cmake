# The window in GNOME's end-of-session conversation, against a mocked session
# manager on a private session bus.
project_add_qtest(tst_SessionEndWatch
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_SessionEndWatch.cpp
    LIBS backup_ui test_support)
target_include_directories(tst_SessionEndWatch PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
set_property(TARGET tst_SessionEndWatch PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
