# The outside libraries, as the same targets on Linux and on Windows:
#   vdj::curl       HTTP and HTTPS transfers (Schannel on Windows)
#   vdj::archive    zip archives with deflate
#   vdj::expat      XML parsing
#   vdj::pcre2_16   regular expressions on UTF-16 text (PCRE2_CODE_UNIT_WIDTH is 16)
#   vdj::vorbis     Ogg Vorbis decoding (vorbisfile, vorbis, ogg)
#   vdj::miniaudio  sound playback; its implementation is compiled in the library
# The Linux build takes Debian's -dev packages. The Windows build takes the
# static libraries that scripts/build-windows-deps.sh builds into its cache
# (the configure step runs it; it returns at once when the cache is current).
# The updater-only build needs vdj::curl alone and gets nothing else.

set(_vdj_deps_script ${CMAKE_CURRENT_LIST_DIR}/../scripts/build-windows-deps.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_vdj_deps_script})

# Runs the library script for one target and returns the prefix it printed.
function(_vdj_library_prefix what out)
  message(STATUS "Libraries for ${what}: scripts/build-windows-deps.sh ${what}")
  execute_process(COMMAND bash ${_vdj_deps_script} ${what}
                  OUTPUT_VARIABLE prefix RESULT_VARIABLE result)
  string(STRIP "${prefix}" prefix)
  string(REGEX REPLACE ".*\n" "" prefix "${prefix}")
  if(NOT result EQUAL 0 OR NOT EXISTS "${prefix}/.complete")
    message(FATAL_ERROR "scripts/build-windows-deps.sh ${what} failed")
  endif()
  set(${out} ${prefix} PARENT_SCOPE)
endfunction()

# An imported static library of a prefix.
function(_vdj_static_library target prefix file)
  cmake_parse_arguments(ARG "" "" "DEFINES;LINKS" ${ARGN})
  if(NOT EXISTS ${prefix}/lib/${file})
    message(FATAL_ERROR "${prefix}/lib/${file} is missing")
  endif()
  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${prefix}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${prefix}/include
    INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINES}"
    INTERFACE_LINK_LIBRARIES "${ARG_LINKS}")
endfunction()

if(WIN32)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
    set(_vdj_arch x86_64)
  else()
    set(_vdj_arch i686)
  endif()
  if(NOT VDJ_UPDATER_ONLY AND _vdj_arch STREQUAL "i686")
    message(FATAL_ERROR "The 32-bit build makes the updater alone: configure it with VDJ_UPDATER_ONLY=ON")
  endif()
  _vdj_library_prefix(${_vdj_arch} VDJ_WINDEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VDJ_WINDEPS_PREFIX})

  # zlib: Debian's libz-mingw-w64-dev; always the static library.
  list(GET CMAKE_FIND_ROOT_PATH 0 _vdj_sysroot)
  add_library(vdj_zlib STATIC IMPORTED GLOBAL)
  set_target_properties(vdj_zlib PROPERTIES IMPORTED_LOCATION ${_vdj_sysroot}/lib/libz.a)

  _vdj_static_library(vdj::curl ${VDJ_WINDEPS_PREFIX} libcurl.a
    DEFINES CURL_STATICLIB
    LINKS "vdj_zlib;ws2_32;crypt32;bcrypt;advapi32;winmm")
  if(NOT VDJ_UPDATER_ONLY)
    _vdj_static_library(vdj::archive ${VDJ_WINDEPS_PREFIX} libarchive.a
      DEFINES LIBARCHIVE_STATIC LINKS "vdj_zlib;bcrypt;advapi32")
    _vdj_static_library(vdj::expat ${VDJ_WINDEPS_PREFIX} libexpat.a DEFINES XML_STATIC)
    _vdj_static_library(vdj::pcre2_16 ${VDJ_WINDEPS_PREFIX} libpcre2-16.a
      DEFINES "PCRE2_STATIC;PCRE2_CODE_UNIT_WIDTH=16")
    _vdj_static_library(vdj_ogg ${VDJ_WINDEPS_PREFIX} libogg.a)
    _vdj_static_library(vdj_vorbis_codec ${VDJ_WINDEPS_PREFIX} libvorbis.a LINKS vdj_ogg)
    _vdj_static_library(vdj::vorbis ${VDJ_WINDEPS_PREFIX} libvorbisfile.a LINKS vdj_vorbis_codec)
    _vdj_static_library(vdj::miniaudio ${VDJ_WINDEPS_PREFIX} libminiaudio.a LINKS "ole32;winmm")
  endif()
else()
  find_package(PkgConfig REQUIRED)
  find_package(CURL REQUIRED)
  find_package(LibArchive REQUIRED)
  find_package(EXPAT REQUIRED)
  pkg_check_modules(VDJ_PCRE2_16 REQUIRED IMPORTED_TARGET libpcre2-16)
  pkg_check_modules(VDJ_VORBIS REQUIRED IMPORTED_TARGET vorbisfile vorbis ogg)

  add_library(vdj::curl INTERFACE IMPORTED GLOBAL)
  target_link_libraries(vdj::curl INTERFACE CURL::libcurl)
  add_library(vdj::archive INTERFACE IMPORTED GLOBAL)
  target_link_libraries(vdj::archive INTERFACE LibArchive::LibArchive)
  add_library(vdj::expat INTERFACE IMPORTED GLOBAL)
  target_link_libraries(vdj::expat INTERFACE EXPAT::EXPAT)
  add_library(vdj::pcre2_16 INTERFACE IMPORTED GLOBAL)
  target_link_libraries(vdj::pcre2_16 INTERFACE PkgConfig::VDJ_PCRE2_16)
  target_compile_definitions(vdj::pcre2_16 INTERFACE PCRE2_CODE_UNIT_WIDTH=16)
  add_library(vdj::vorbis INTERFACE IMPORTED GLOBAL)
  target_link_libraries(vdj::vorbis INTERFACE PkgConfig::VDJ_VORBIS)

  # Debian 12 has no miniaudio: the script unpacks Debian 13's header package.
  _vdj_library_prefix(miniaudio _vdj_miniaudio_prefix)
  _vdj_static_library(vdj::miniaudio ${_vdj_miniaudio_prefix} libminiaudio.a
    LINKS "${CMAKE_DL_LIBS};m;Threads::Threads")
endif()
