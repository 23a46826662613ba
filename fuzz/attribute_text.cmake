# The escaping of outside text on its way into the attribute values of the
# files VirtualDJ reads, checked with expat.
add_executable(fuzz_attribute_text attribute_text_fuzz.cpp ${PROJECT_SOURCE_DIR}/vdjlink/attribute_text.cpp)
target_include_directories(fuzz_attribute_text PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(fuzz_attribute_text PRIVATE vdj_text vdj::expat)
target_link_options(fuzz_attribute_text PRIVATE -fsanitize=fuzzer)
