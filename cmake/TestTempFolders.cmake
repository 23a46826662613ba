# The temporary folders of the test programs' ctest entries, a fixture around
# them all. Each entry runs with a temporary folder of its own below ROOT
# (tests/CMakeLists.txt points TMPDIR and VDJVLT_TEST_TEMP there), where the
# test folders of tests/support/test_env.h are made.
#
#   cmake -DMODE=setup -DROOT=<folder> -DNAMES=<entry,entry,...> -P TestTempFolders.cmake
#       empties ROOT (anything an earlier run left there) and makes ROOT/<entry>
#       for each entry
#   cmake -DMODE=check -DROOT=<folder> -P TestTempFolders.cmake
#       fails when anything was left in a ROOT/<entry>, naming the entry, each
#       thing left and the files in it; the things stay for a look until the
#       next run's setup. A clean run removes ROOT.
#
# A test process that ends without running its destructors (a death test's
# child, a crash, exit()) leaves its test folder behind unless the test makes
# it where its parent removes it (testsupport::ChildFolders); this check finds
# every such folder, which would otherwise pile up in the system's temporary
# folder run after run.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "TestTempFolders.cmake: no ROOT")
endif()

if(MODE STREQUAL "setup")
  file(REMOVE_RECURSE "${ROOT}")
  string(REPLACE "," ";" NAMES "${NAMES}")
  foreach(name IN LISTS NAMES)
    file(MAKE_DIRECTORY "${ROOT}/${name}")
  endforeach()
elseif(MODE STREQUAL "check")
  set(report "")
  file(GLOB entries LIST_DIRECTORIES true "${ROOT}/*")
  foreach(entry IN LISTS entries)
    get_filename_component(name "${entry}" NAME)
    file(GLOB left LIST_DIRECTORIES true "${entry}/*" "${entry}/.*")
    foreach(thing IN LISTS left)
      file(RELATIVE_PATH rel "${ROOT}" "${thing}")
      string(APPEND report "  ${rel}\n")
      if(IS_DIRECTORY "${thing}")
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${thing}" "${thing}/*")
        list(LENGTH files count)
        if(count EQUAL 0)
          string(APPEND report "    (no file in it)\n")
        endif()
        list(SUBLIST files 0 12 shown)
        foreach(file IN LISTS shown)
          string(APPEND report "    ${file}\n")
        endforeach()
        if(count GREATER 12)
          math(EXPR more "${count} - 12")
          string(APPEND report "    ... and ${more} more files\n")
        endif()
      endif()
    endforeach()
  endforeach()
  if(report)
    message(FATAL_ERROR "The tests left these in their temporary folders (below ${ROOT}; "
                        "the first part names the ctest entry):\n${report}"
                        "A test process that ended without its clean-up made them.")
  endif()
  file(REMOVE_RECURSE "${ROOT}")
else()
  message(FATAL_ERROR "TestTempFolders.cmake: MODE is setup or check")
endif()
