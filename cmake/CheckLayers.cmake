# Reads every #include "<folder>/..." of the layered source folders and fails
# when a folder includes one above it. Run by the test "layers":
#   cmake -DSOURCE_DIR=<tree> -DORDER=<folders, lowest first>
#         -DALLOWED=<"lower>higher" pairs> -P CheckLayers.cmake
# The platform layer may use core/text.h and nothing else of core. A program's
# entry file (*_main.cpp) stands above every subsystem, wiring them together,
# and is not checked.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "," ";" ORDER "${ORDER}")
string(REPLACE "," ";" ALLOWED "${ALLOWED}")
set(failures "")
foreach(folder IN LISTS ORDER)
  list(FIND ORDER ${folder} level)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  list(FILTER files EXCLUDE REGEX "_main\\.cpp$")
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[A-Za-z0-9_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([A-Za-z0-9_]+)/([^\"]*)\".*$" "\\1;\\2" parts "${line}")
      list(GET parts 0 target)
      list(GET parts 1 name)
      list(FIND ORDER ${target} target_level)
      if(target_level LESS 0)
        continue()
      endif()
      file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
      if(folder STREQUAL "platform" AND target STREQUAL "core")
        if(NOT name STREQUAL "text.h")
          string(APPEND failures "  ${rel} includes ${target}/${name}: the platform layer uses core/text.h only\n")
        endif()
      elseif(target_level GREATER level AND NOT "${folder}>${target}" IN_LIST ALLOWED)
        string(APPEND failures "  ${rel} includes ${target}/${name}, which is above ${folder}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "Includes against the order of the layers (lowest first: ${ORDER}):\n${failures}"
                      "A lower layer calls a higher one through a function that the higher one registers.")
endif()
message(STATUS "Every include keeps to the order of the layers.")
