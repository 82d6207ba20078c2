# Builds the libFuzzer targets of tests/fuzz with clang++ (a project of its
# own: libFuzzer and the sanitizers need clang) and runs each for a few
# seconds as a test, starting from its corpus in tests/fuzz/corpus/<name>,
# whose files (inputs that once crashed among them) are all run first.
# scripts/fuzz-long runs them for longer.
#
# The fuzz build is not part of `all`: the target fuzz_targets builds it, and
# scripts/test builds that target only when a source the fuzz build reads
# changed since its last build, so a test run does not wait for it otherwise.
set(FUZZ_TARGETS ini profile commandline store legacytasks instanceframe clipboardpaste pad)
set(FUZZ_SECONDS 4 CACHE STRING "Seconds each fuzz target runs in the test command")

find_program(FUZZ_CLANGXX NAMES clang++ clang++-14)
set(fuzz_missing "")
if(NOT FUZZ_CLANGXX)
    set(fuzz_missing "clang++ is missing")
else()
    execute_process(COMMAND ${FUZZ_CLANGXX} -print-resource-dir OUTPUT_VARIABLE fuzz_resources
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT EXISTS "${fuzz_resources}/lib/linux/libclang_rt.fuzzer-x86_64.a")
        set(fuzz_missing "libFuzzer of ${FUZZ_CLANGXX} is missing")
    endif()
endif()

if(fuzz_missing)
    message(STATUS "Fuzz targets skipped: ${fuzz_missing} (scripts/install-deps installs clang and libclang-rt-14-dev)")
    foreach(name IN LISTS FUZZ_TARGETS)
        add_test(NAME fuzz_${name}
                 COMMAND sh -c "echo 'fuzz_${name} skipped: ${fuzz_missing} (scripts/install-deps installs it)'; exit 77")
        set_tests_properties(fuzz_${name} PROPERTIES SKIP_RETURN_CODE 77 LABELS fuzz)
    endforeach()
    return()
endif()

include(ExternalProject)
set(FUZZ_BUILD_DIR ${CMAKE_BINARY_DIR}/fuzz)
set(fuzz_launcher)
if(CMAKE_CXX_COMPILER_LAUNCHER)
    set(fuzz_launcher -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER})
endif()
ExternalProject_Add(fuzz_targets
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/fuzz
    BINARY_DIR ${FUZZ_BUILD_DIR}
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${FUZZ_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DPROJECT_ROOT=${PROJECT_SOURCE_DIR} ${fuzz_launcher}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    EXCLUDE_FROM_ALL ON
    USES_TERMINAL_BUILD ON)

foreach(name IN LISTS FUZZ_TARGETS)
    add_test(NAME fuzz_${name}
             COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-run ${FUZZ_BUILD_DIR} ${name} ${FUZZ_SECONDS}
                     ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus/${name})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endforeach()
