# The update check's reader of the update server's reply, and the test an
# offer must pass before the program acts on it.
add_executable(fuzz_update_reply ${CMAKE_CURRENT_SOURCE_DIR}/update_reply_fuzz.cpp)
target_link_libraries(fuzz_update_reply PRIVATE vdj_shell)
target_link_options(fuzz_update_reply PRIVATE -fsanitize=fuzzer)
