# Starts the real Sarvento program without a display, on private D-Bus buses
# with a mocked logind (scripts/with-test-dbus), so shutdown requests are
# only logged. The fault library makes reads of a profile fail.
if(TARGET Sarvento)
    project_add_qtest(tst_SarventoProgram
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_SarventoProgram.cpp
        LIBS test_support Qt6::DBus
        ENVIRONMENT "FAULTINJECT_LIBRARY=$<TARGET_FILE:faultinject>")
    target_include_directories(tst_SarventoProgram PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
    target_compile_definitions(tst_SarventoProgram PRIVATE SARVENTO_BINARY="$<TARGET_FILE:Sarvento>")
    add_dependencies(tst_SarventoProgram Sarvento faultinject)
    set_property(TARGET tst_SarventoProgram PROPERTY CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
endif()
