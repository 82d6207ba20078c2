# The check of the modal-dialog helper: its cases run as a child, whose failures are the point.
add_executable(modaldialog_cases ${CMAKE_CURRENT_SOURCE_DIR}/modaldialog_cases.cpp)
target_link_libraries(modaldialog_cases PRIVATE Qt6::Test Qt6::Widgets)
target_include_directories(modaldialog_cases PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
project_add_qtest(tst_modaldialog SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_modaldialog.cpp LIBS Qt6::Core)
target_compile_definitions(tst_modaldialog PRIVATE MODALDIALOG_CASES="$<TARGET_FILE:modaldialog_cases>")
add_dependencies(tst_modaldialog modaldialog_cases)
