# The option-tag reader of VirtualDJ's settings.xml: decoding, then the tag
# and list operations on names from the input.
add_executable(fuzz_settings_tags ${CMAKE_CURRENT_LIST_DIR}/settings_tags_fuzz.cpp)
target_link_libraries(fuzz_settings_tags PRIVATE vdj_vdjsettings)
target_link_options(fuzz_settings_tags PRIVATE -fsanitize=fuzzer)
