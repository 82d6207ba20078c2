# The profile-file test also runs small probe programs as an unprivileged
# user, to see how loading and writing behave with files that user may not
# read or write (root may do both with every file), and with the fault
# library preloaded to make reads of a profile fail.
add_executable(profile_load_probe ${CMAKE_CURRENT_SOURCE_DIR}/profile_load_probe.cpp)
target_link_libraries(profile_load_probe PRIVATE backup_profile Qt6::Core)
add_executable(profile_write_probe ${CMAKE_CURRENT_SOURCE_DIR}/profile_write_probe.cpp)
target_link_libraries(profile_write_probe PRIVATE backup_profile Qt6::Core)

project_add_qtest(tst_profilefile
    SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_profilefile.cpp
    LIBS backup_profile test_support
    ENVIRONMENT "FAULTINJECT_LIBRARY=$<TARGET_FILE:faultinject>")
target_compile_definitions(tst_profilefile PRIVATE
    PROFILE_LOAD_PROBE="$<TARGET_FILE:profile_load_probe>"
    PROFILE_WRITE_PROBE="$<TARGET_FILE:profile_write_probe>")
add_dependencies(tst_profilefile profile_load_probe profile_write_probe faultinject)
