# The two programs: the updater qlupdater (64-bit and 32-bit x86 Windows) and
# the main program VDJvlt (64-bit Windows), which carries the 64-bit updater
# as embedded data. On Linux only the (empty) embedded program set is made, so
# that code reaching the embedded updater builds on both sides.
#
# Each program's entry point is the file named *_main.cpp in its folder
# (updater/updater_main.cpp, shell/program_main.cpp). The .exe files go to
# ${CMAKE_BINARY_DIR}/bin; their imports are checked by the test
# "imports_<program>" (scripts/check-imports.sh): only Windows's own DLLs.

if(NOT WIN32)
  vdj_embed_resources(vdj_programs_data NAME Programs BASE ${CMAKE_BINARY_DIR} FILES)
  if(NOT VDJ_UPDATER_ONLY)
    target_link_libraries(vdj_shell PUBLIC vdj_programs_data)
  endif()
  return()
endif()

enable_testing()
set(VDJ_PROGRAM_DIR ${CMAKE_BINARY_DIR}/bin)
set(VDJ_OBJDUMP ${VDJ_MINGW_TRIPLET}-objdump)

# vdj_windows_program(<target> FILE <name.exe> DESCRIPTION <text> PRODUCT <text>
#                     COMPANY <text> VERSION <a.b.c.d> VERSION_TEXT <text>
#                     SUPPORTED_OS <ids...> [AS_INVOKER] SOURCES <files...>)
# A Windows GUI program (-mwindows -municode, static runtime) with its
# manifest and version information compiled in by windres.
function(vdj_windows_program target)
  cmake_parse_arguments(ARG "AS_INVOKER" "FILE;DESCRIPTION;PRODUCT;COMPANY;VERSION;VERSION_TEXT"
                        "SUPPORTED_OS;SOURCES" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/program_${target})

  set(VDJ_MANIFEST_NAME "Corvalen.${target}")
  set(VDJ_MANIFEST_VERSION ${ARG_VERSION})
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(VDJ_MANIFEST_ARCH amd64)
  else()
    set(VDJ_MANIFEST_ARCH x86)
  endif()
  set(VDJ_MANIFEST_DESCRIPTION ${ARG_DESCRIPTION})
  # The Windows versions the program is known to run on, by the identifiers
  # that Windows gives them in manifests.
  set(os_ids vista "e2011457-1546-43c5-a5fe-008deee3d3f0" 7 "35138b9a-5d96-4fbd-8e2d-a2440225f93a"
             8 "4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" 8.1 "1f676c76-80e1-4239-95bb-83d0f6d0da78"
             10 "8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a")
  set(VDJ_MANIFEST_SUPPORTED_OS "")
  foreach(os IN LISTS ARG_SUPPORTED_OS)
    list(FIND os_ids ${os} index)
    if(index LESS 0)
      message(FATAL_ERROR "unknown Windows version ${os}")
    endif()
    math(EXPR index "${index} + 1")
    list(GET os_ids ${index} id)
    string(APPEND VDJ_MANIFEST_SUPPORTED_OS
           "      <supportedOS Id=\"{${id}}\"/> <!-- Windows ${os} -->\n")
  endforeach()
  set(VDJ_MANIFEST_TRUST_INFO "")
  if(ARG_AS_INVOKER)
    set(VDJ_MANIFEST_TRUST_INFO
"  <trustInfo xmlns=\"urn:schemas-microsoft-com:asm.v3\">
    <security>
      <requestedPrivileges>
        <requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>
      </requestedPrivileges>
    </security>
  </trustInfo>")
  endif()
  configure_file(${VDJ_SOURCE_DIR}/cmake/windows/program.manifest.in ${gen}/${target}.manifest @ONLY)

  set(VDJ_RC_FILE ${ARG_FILE})
  set(VDJ_RC_NAME ${target})
  set(VDJ_RC_MANIFEST ${gen}/${target}.manifest)
  string(REPLACE "." "," VDJ_RC_VERSION_COMMAS ${ARG_VERSION})
  set(VDJ_RC_VERSION_TEXT ${ARG_VERSION_TEXT})
  set(VDJ_RC_COMPANY ${ARG_COMPANY})
  set(VDJ_RC_DESCRIPTION ${ARG_DESCRIPTION})
  set(VDJ_RC_PRODUCT ${ARG_PRODUCT})
  configure_file(${VDJ_SOURCE_DIR}/cmake/windows/program.rc.in ${gen}/${target}.rc @ONLY)
  set_source_files_properties(${gen}/${target}.rc PROPERTIES OBJECT_DEPENDS ${gen}/${target}.manifest)

  add_executable(${target} WIN32 ${ARG_SOURCES} ${gen}/${target}.rc)
  vdj_target_defaults(${target})
  get_filename_component(output_name ${ARG_FILE} NAME_WE)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${output_name}
                        RUNTIME_OUTPUT_DIRECTORY ${VDJ_PROGRAM_DIR})
  target_link_options(${target} PRIVATE -municode -mwindows -static)
  target_link_libraries(${target} PRIVATE comctl32)

  add_test(NAME imports_${target}
           COMMAND bash ${VDJ_SOURCE_DIR}/scripts/check-imports.sh ${VDJ_OBJDUMP} $<TARGET_FILE:${target}>)
endfunction()

set(VDJ_SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR})

# The updater: its own code in updater/ beside its entry point.
file(GLOB VDJ_UPDATER_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/updater/*.cpp)
vdj_windows_program(qlupdater FILE qlupdater.exe
  COMPANY "Quillon Solutions" PRODUCT "Updater" DESCRIPTION "External Software Updater"
  VERSION 23.1.21.0 VERSION_TEXT 230121
  SUPPORTED_OS vista 7 8 8.1 10
  SOURCES ${VDJ_UPDATER_SOURCES})
target_link_libraries(qlupdater PRIVATE vdj_core vdj::curl)

if(VDJ_UPDATER_ONLY)
  return()
endif()

# The main program carries the 64-bit updater byte for byte: the updater is
# linked first, and a changed updater embeds again.
vdj_embed_resources(vdj_programs_data NAME Programs BASE ${VDJ_PROGRAM_DIR}
                    FILES ${VDJ_PROGRAM_DIR}/qlupdater.exe)
add_dependencies(vdj_programs_data qlupdater)
target_link_libraries(vdj_shell PUBLIC vdj_programs_data)

vdj_windows_program(VDJvlt FILE VDJvlt.exe
  COMPANY "Corvalen" PRODUCT "Corvalen VDJ Vellisto" DESCRIPTION "Corvalen VDJ Vellisto (x64)"
  VERSION ${PROJECT_VERSION}.0 VERSION_TEXT ${PROJECT_VERSION}
  SUPPORTED_OS 7 8 8.1 10 AS_INVOKER
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/shell/program_main.cpp)
# The embedded set is linked in even before any code asks for the updater's
# bytes: its first symbol is named as needed.
target_link_options(VDJvlt PRIVATE -Wl,--undefined=vdjres_Programs_0)
target_link_libraries(VDJvlt PRIVATE vdj_subsystems vdj::curl vdj::archive vdj::expat vdj::pcre2_16
                      vdj::vorbis vdj::miniaudio)

# The Windows Runtime is bound at run time: the main program must not import
# it, or it would not start where there is none.
add_test(NAME no_runtime_imports_VDJvlt
         COMMAND bash ${VDJ_SOURCE_DIR}/scripts/check-imports.sh ${VDJ_OBJDUMP} $<TARGET_FILE:VDJvlt>
                 "^(combase|shcore|api-ms-win-core-winrt-[a-z0-9-]+)\\.dll$")

# ocr_check.exe: the text recognition on known words, for a run by hand on
# Windows 10 or 11 (README). Wine has no text recognition, so there it must
# say that nothing was read.
add_executable(ocr_check ${CMAKE_CURRENT_SOURCE_DIR}/platform/win32/check/ocr_check_main.cpp)
vdj_target_defaults(ocr_check)
set_target_properties(ocr_check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VDJ_PROGRAM_DIR})
target_link_options(ocr_check PRIVATE -municode -static)
target_link_libraries(ocr_check PRIVATE vdj_platform)
add_test(NAME imports_ocr_check
         COMMAND bash ${VDJ_SOURCE_DIR}/scripts/check-imports.sh ${VDJ_OBJDUMP} $<TARGET_FILE:ocr_check>
                 "^(combase|shcore|api-ms-win-core-winrt-[a-z0-9-]+)\\.dll$")
add_test(NAME ocr_check_without_engine COMMAND ocr_check)
set_tests_properties(ocr_check_without_engine PROPERTIES PASS_REGULAR_EXPRESSION "Nothing was read")

# Both programs start under Wine and end with exit code 0. Once a program's
# start-up opens windows or waits, its test here must change with it.
foreach(program qlupdater VDJvlt)
  add_test(NAME starts_${program} COMMAND ${program})
endforeach()
