# project_add_qtest(<name> SOURCES <files...> LIBS <targets...> [ENVIRONMENT <VAR=value...>] [LABELS <labels...>])
#
# Builds one Qt Test executable and registers it with ctest. Every test runs
# headless, in the German locale and in the Berlin time zone, so that dates,
# weekday names and daylight-saving edges are the same on every machine.
function(project_add_qtest name)
    cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;ENVIRONMENT;LABELS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    project_add_qtest_run(${name} ${name} ENVIRONMENT ${ARG_ENVIRONMENT})
    if(ARG_TIMEOUT)
        set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    else()
        set_tests_properties(${name} PROPERTIES TIMEOUT 300)
    endif()
    if(ARG_LABELS)
        set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}")
    endif()
endfunction()

# project_add_qtest_run(<name> <executable> [ENVIRONMENT <VAR=value...>])
#
# Registers one more run of a Qt Test executable under its own name, in the
# environment every test has plus ENVIRONMENT (a later value of a variable
# wins), for tests that must run once per setting read at start-up.
function(project_add_qtest_run name executable)
    cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
    add_test(NAME ${name} COMMAND ${executable})
    set(env
        "LC_ALL=de_DE.UTF-8"
        "LANG=de_DE.UTF-8"
        "LANGUAGE=de"
        "TZ=Europe/Berlin"
        "QT_QPA_PLATFORM=offscreen"
        "TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}/tests"
        ${ARG_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()

# project_add_layer_library(<target> [DEPS <targets...>] [PRIVATE_DEPS <targets...>])
#
# A layer is one static library built from every source file of its folder
# (sub-folders with a CMakeLists of their own are separate layers). DEPS are
# the libraries its headers include; PRIVATE_DEPS those only its sources use,
# so that users of the layer do not see them.
function(project_add_layer_library target)
    cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp
        ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# project_add_layer_tests(LIBS <targets...>)
#
# Every tst_<name>.cpp of the calling folder becomes the test tst_<name>,
# linked against LIBS and the test support library. A tst_<name>.cmake beside
# it replaces that default rule for tests that need more (a D-Bus bus, other
# libraries, another environment).
function(project_add_layer_tests)
    cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
    file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp)
    foreach(source IN LISTS test_sources)
        get_filename_component(name ${source} NAME_WE)
        if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${name}.cmake)
            include(${CMAKE_CURRENT_SOURCE_DIR}/${name}.cmake)
        else()
            project_add_qtest(${name} SOURCES ${source} LIBS ${ARG_LIBS} test_support)
        endif()
    endforeach()
    file(GLOB extra_cmake CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cmake)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${extra_cmake})
endfunction()
