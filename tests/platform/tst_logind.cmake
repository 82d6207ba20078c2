# Needs private system and session buses with a mocked logind: the test runs
# through scripts/with-test-dbus, never against the machine's own services.
project_add_qtest(tst_logind
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_logind.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tst_logindmock.h
    LIBS platform_core test_support Qt6::DBus)
set_property(TARGET tst_logind PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
