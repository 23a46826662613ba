# The tag cleaner: any text through CleanStringsWithTags.
add_executable(fuzz_tag_cleaner ${CMAKE_CURRENT_SOURCE_DIR}/tag_cleaner_fuzz.cpp)
target_link_libraries(fuzz_tag_cleaner PRIVATE vdj_subsystems)
target_link_options(fuzz_tag_cleaner PRIVATE -fsanitize=fuzzer)
