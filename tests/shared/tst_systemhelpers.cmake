# The helpers live in the platform layer and need private buses with a
# mocked logind: the test runs through scripts/with-test-dbus.
project_add_qtest(tst_systemhelpers
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_systemhelpers.cpp
    LIBS platform_core test_support Qt6::DBus)
target_include_directories(tst_systemhelpers PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
set_property(TARGET tst_systemhelpers PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
