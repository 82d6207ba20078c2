# Talks to a mocked GNOME session manager on the private session bus of scripts/with-test-dbus.
project_add_qtest(tst_gnomesessionclient
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_gnomesessionclient.cpp ${CMAKE_CURRENT_SOURCE_DIR}/tst_logindmock.h
    LIBS platform_core test_support Qt6::DBus)
set_property(TARGET tst_gnomesessionclient PROPERTY CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
