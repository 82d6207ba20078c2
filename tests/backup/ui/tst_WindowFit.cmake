# The windows on three screens; QT_SCALE_FACTOR is read when the program starts, so each screen is a run of its own.
project_add_qtest(tst_WindowFit
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_WindowFit.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/widgets/WindowFitFaults.cpp
    LIBS backup_ui test_support
    ENVIRONMENT "TEST_SCREEN=1920x1080")
target_include_directories(tst_WindowFit PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/widgets)
project_add_qtest_run(tst_WindowFit_scale2 tst_WindowFit ENVIRONMENT "TEST_SCREEN=1920x1080" "QT_SCALE_FACTOR=2")
project_add_qtest_run(tst_WindowFit_small tst_WindowFit ENVIRONMENT "TEST_SCREEN=1024x600")
