# One binary with the window layers of both programs; their headers are named by their folders.
project_add_qtest(tst_bothprograms
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_bothprograms.cpp
    LIBS backup_ui scheduler_widgets test_support)
target_include_directories(tst_bothprograms PRIVATE ${PROJECT_SOURCE_DIR}/src)
