# Starts the real Sarvento program and reads the libraries the dynamic loader
# maps (LD_DEBUG), on private D-Bus buses (scripts/with-test-dbus).
if(TARGET Sarvento)
    project_add_qtest(tst_SarventoModules
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_SarventoModules.cpp
        LIBS test_support)
    target_compile_definitions(tst_SarventoModules PRIVATE
        SARVENTO_BINARY="$<TARGET_FILE:Sarvento>"
        SARVENTO_WINDOWS_MODULE="$<TARGET_FILE:sarvento-windows>")
    add_dependencies(tst_SarventoModules Sarvento)
    set_property(TARGET tst_SarventoModules PROPERTY CROSSCOMPILING_EMULATOR
        ${PROJECT_SOURCE_DIR}/scripts/with-test-dbus)
endif()
