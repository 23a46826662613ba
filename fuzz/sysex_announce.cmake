# The announcement engine: System Exclusive messages through the MIDI input's
# decoding into ProcessMidiData, with the built-in command table.
add_executable(fuzz_sysex_announce ${CMAKE_CURRENT_SOURCE_DIR}/sysex_announce_fuzz.cpp)
target_link_libraries(fuzz_sysex_announce PRIVATE vdj_subsystems)
target_link_options(fuzz_sysex_announce PRIVATE -fsanitize=fuzzer)
