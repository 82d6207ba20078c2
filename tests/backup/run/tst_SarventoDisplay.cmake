# The real Sarvento program's unattended run on a virtual X server: the test
# finds the program's windows and types into them through its own X client
# connection; strace slows each copy down, so the run lasts while it acts.
if(TARGET Sarvento)
    project_add_qtest(tst_SarventoDisplay
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_SarventoDisplay.cpp
        LIBS test_support xcb)
    target_compile_definitions(tst_SarventoDisplay PRIVATE SARVENTO_BINARY="$<TARGET_FILE:Sarvento>")
    add_dependencies(tst_SarventoDisplay Sarvento)
    set_property(TARGET tst_SarventoDisplay PROPERTY CROSSCOMPILING_EMULATOR
        xvfb-run -a -s "-screen 0 1280x1024x24")
endif()
