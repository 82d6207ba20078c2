# The copy check of the real program: copies read back garbled or not at all
# (the fault library) keep their old copies, name the file and end with 4.
if(TARGET Sarvento)
    project_add_qtest(tst_VerifyCopies
        SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_VerifyCopies.cpp ${CMAKE_CURRENT_SOURCE_DIR}/SarventoUnderTest.h
        LIBS test_support
        ENVIRONMENT "FAULTINJECT_LIBRARY=$<TARGET_FILE:faultinject>")
    target_compile_definitions(tst_VerifyCopies PRIVATE SARVENTO_BINARY="$<TARGET_FILE:Sarvento>")
    add_dependencies(tst_VerifyCopies Sarvento faultinject)
endif()
