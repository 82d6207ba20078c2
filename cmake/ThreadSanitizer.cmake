# With SARVENTO_TSAN every target is built with ThreadSanitizer, for the race
# check of CI (.ci/run, without windows): the tests given to
# project_tsan_tests run the threads of a backup run, and the target
# tsan_tests builds just them, so the slow instrumented build stays small.
# Qt is not instrumented; tests/tsan.supp lists the reports that lie wholly
# inside it.
if(SARVENTO_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    add_custom_target(tsan_tests)
endif()

# project_tsan_tests(<tests...>)
#
# Puts tests of the calling folder into the race check: label "tsan", built
# by the target tsan_tests. Nothing without SARVENTO_TSAN.
function(project_tsan_tests)
    if(NOT SARVENTO_TSAN)
        return()
    endif()
    foreach(name IN LISTS ARGN)
        set_property(TEST ${name} APPEND PROPERTY LABELS tsan)
        add_dependencies(tsan_tests ${name})
    endforeach()
endfunction()
