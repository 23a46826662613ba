# Titles, quick-select names, words of the language and browser field texts
# put into the maps VirtualDJ runs: the scripts stay those of the template.
add_executable(fuzz_inserted_text ${CMAKE_CURRENT_SOURCE_DIR}/inserted_text_fuzz.cpp)
target_link_libraries(fuzz_inserted_text PRIVATE vdj_broadcast)
target_link_options(fuzz_inserted_text PRIVATE -fsanitize=fuzzer)
