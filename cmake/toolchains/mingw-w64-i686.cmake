# Cross build for 32-bit x86 Windows with Debian's mingw-w64 compilers.
set(VDJ_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
