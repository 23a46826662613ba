# The subsystems of the main program: one folder, one namespace and one static
# library each, vdj_<folder>, built from every .cpp file of the folder (files
# named *_main.cpp are program entry points, see cmake/Programs.cmake). A
# folder with no sources yet still makes its library.
#
# Each library links only the one directly below it in this order, so it sees
# everything lower and nothing higher:
#   vdj_core < localization < vdjlink < announce < shell < vdjsettings
#     < screenreading < content < sampler < audioconfig < broadcast
# A lower subsystem reaches a higher one only through a function that the
# higher one registers (docs/ARCHITECTURE.md).
#
# Two checks keep the order true:
# - layers_<folder> links every object of the library (whole archive) with the
#   libraries below it into an empty program, so a call upward fails to link;
# - the test "layers" (tests/CMakeLists.txt, cmake/CheckLayers.cmake) reads
#   every #include of the source folders and names an include of a higher
#   folder, which a header of types alone would otherwise let through.
#
# vdj_subsystems is all of them together, for the main program, the tests and
# the benchmarks.
set(VDJ_SUBSYSTEM_FOLDERS localization vdjlink announce shell vdjsettings screenreading
    content sampler audioconfig broadcast)

# Links upward that the code still has, each as "<lower>><higher>". Each one
# names the higher library after the lower one on every link line that has
# the lower one (an interface link only: the lower library is still built
# without the higher one, so generated headers make no build cycle) and lets
# the include check pass it. Remove an entry as soon as its code no longer
# needs it.
set(VDJ_UPWARD_LINKS "")

set(_below vdj_core)
foreach(folder IN LISTS VDJ_SUBSYSTEM_FOLDERS)
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER _src EXCLUDE REGEX "_main\\.cpp$")
  if(NOT _src)
    set(_src ${CMAKE_CURRENT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(vdj_${folder} STATIC ${_src})
  target_link_libraries(vdj_${folder} PUBLIC ${_below})
  vdj_target_defaults(vdj_${folder})
  set(_below vdj_${folder})
endforeach()
set(VDJ_TOP_SUBSYSTEM ${_below})

# The built-in data under resources/ is read from localization upward.
target_link_libraries(vdj_localization PUBLIC vdj_data)

foreach(link IN LISTS VDJ_UPWARD_LINKS)
  string(REPLACE ">" ";" _pair ${link})
  list(GET _pair 0 _lower)
  list(GET _pair 1 _higher)
  target_link_libraries(vdj_${_lower} INTERFACE vdj_${_higher})
endforeach()

add_library(vdj_subsystems INTERFACE)
target_link_libraries(vdj_subsystems INTERFACE ${VDJ_TOP_SUBSYSTEM})

# The wiring above every subsystem (wiring/services.h): the one call that lets
# each subsystem fill its registrations, lowest first, for the program's entry
# and the test programs and benchmarks that run the program whole.
add_library(vdj_wiring STATIC ${CMAKE_CURRENT_SOURCE_DIR}/wiring/services.cpp)
target_link_libraries(vdj_wiring PUBLIC vdj_subsystems)
vdj_target_defaults(vdj_wiring)

# The link check of each library (see above). The library itself stays on the
# link line after the whole-archive copy, so the libraries below it follow in
# their usual order.
foreach(folder IN LISTS VDJ_SUBSYSTEM_FOLDERS)
  add_executable(layers_${folder} ${CMAKE_CURRENT_SOURCE_DIR}/cmake/layer_check_main.cpp)
  target_link_options(layers_${folder} PRIVATE
                      "LINKER:--whole-archive" "$<TARGET_FILE:vdj_${folder}>" "LINKER:--no-whole-archive")
  target_link_libraries(layers_${folder} PRIVATE vdj_${folder})
  vdj_target_defaults(layers_${folder})
endforeach()
