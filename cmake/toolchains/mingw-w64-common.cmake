# What both mingw-w64 toolchain files share; they set VDJ_MINGW_TRIPLET and
# CMAKE_SYSTEM_PROCESSOR first. Debian's compilers with posix threads, so that
# std::thread and std::mutex work.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VDJ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VDJ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${VDJ_MINGW_TRIPLET}-windres)

# Libraries are looked up in the mingw sysroot and, once configure has run
# scripts/build-windows-deps.sh, in its prefix (cmake/Libraries.cmake), never
# among the Linux system's own.
set(CMAKE_FIND_ROOT_PATH /usr/${VDJ_MINGW_TRIPLET})
if(VDJ_WINDEPS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${VDJ_WINDEPS_PREFIX})
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime (libstdc++, libgcc, winpthread): every .exe imports only
# Windows's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
