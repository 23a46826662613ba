# The MIDI input's decoder with the classification of the buffers the driver
# returns.
add_executable(fuzz_midi_sysex ${CMAKE_CURRENT_SOURCE_DIR}/midi_sysex_fuzz.cpp ${PROJECT_SOURCE_DIR}/vdjlink/sysex.cpp)
target_include_directories(fuzz_midi_sysex PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(fuzz_midi_sysex PRIVATE vdj_text)
target_link_options(fuzz_midi_sysex PRIVATE -fsanitize=fuzzer)
