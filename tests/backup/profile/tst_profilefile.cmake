# The profile-file test also runs a small probe program as an unprivileged
# user, to see how loading behaves with a file that user may not read.
add_executable(profile_load_probe ${CMAKE_CURRENT_SOURCE_DIR}/profile_load_probe.cpp)
target_link_libraries(profile_load_probe PRIVATE backup_profile Qt6::Core)

project_add_qtest(tst_profilefile
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_profilefile.cpp
    LIBS backup_profile test_support)
target_compile_definitions(tst_profilefile PRIVATE
    PROFILE_LOAD_PROBE="$<TARGET_FILE:profile_load_probe>")
add_dependencies(tst_profilefile profile_load_probe)
