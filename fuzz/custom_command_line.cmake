# The reader of custom command lines, with the command table's generated lines.
add_executable(fuzz_custom_command_line ${CMAKE_CURRENT_SOURCE_DIR}/custom_command_line_fuzz.cpp)
target_link_libraries(fuzz_custom_command_line PRIVATE vdj_vdjlink)
target_link_options(fuzz_custom_command_line PRIVATE -fsanitize=fuzzer)
