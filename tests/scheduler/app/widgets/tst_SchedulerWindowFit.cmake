# The windows on three screens; QT_SCALE_FACTOR is read when the program starts, so each screen is a run of its own.
project_add_qtest(tst_SchedulerWindowFit
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_SchedulerWindowFit.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/widgets/WindowFitFaults.cpp
    LIBS scheduler_widgets test_support
    ENVIRONMENT "TEST_SCREEN=1920x1080")
target_include_directories(tst_SchedulerWindowFit PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/widgets)
target_compile_definitions(tst_SchedulerWindowFit PRIVATE
    SCHEDULER_HELP_PAGE="${PROJECT_SOURCE_DIR}/src/scheduler/app/widgets/hilfe/TbxScheduler.html")
project_add_qtest_run(tst_SchedulerWindowFit_scale2 tst_SchedulerWindowFit ENVIRONMENT "TEST_SCREEN=1920x1080" "QT_SCALE_FACTOR=2")
project_add_qtest_run(tst_SchedulerWindowFit_small tst_SchedulerWindowFit ENVIRONMENT "TEST_SCREEN=1024x600")
