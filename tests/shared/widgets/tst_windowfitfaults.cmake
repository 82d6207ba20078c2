# The check of the window-fit tests, on windows built to show each fault.
project_add_qtest(tst_windowfitfaults
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_windowfitfaults.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/widgets/WindowFitFaults.cpp
    LIBS shared_widgets test_support)
target_include_directories(tst_windowfitfaults PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/widgets)
