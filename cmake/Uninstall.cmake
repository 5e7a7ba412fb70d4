# Removes the files an install listed in its manifest, then the folders that
# install leaves empty. Run as: cmake -DMANIFEST=... -DPROGRAM_DIR=lib/zorvane -P Uninstall.cmake
# A file the manifest does not list is never touched, and a table is never
# removed even if a manifest names it: the user's technotes are not the
# install's to delete.
cmake_minimum_required(VERSION 3.25)

if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} does not exist (run cmake --install first).")
endif()
file(STRINGS "${MANIFEST}" installed)

foreach(file IN LISTS installed)
  get_filename_component(name "${file}" NAME)
  if(name MATCHES "^Notebin\\.DB(-wal|-shm|\\.lck)?$")
    message(FATAL_ERROR "Refusing to uninstall: ${MANIFEST} lists the table file ${file}.")
  endif()
endforeach()

# The install's prefix, from where the program went: folders are removed below it only.
set(prefix "")
foreach(file IN LISTS installed)
  if(file MATCHES "^(.*)/${PROGRAM_DIR}/zorvane$")
    set(prefix "${CMAKE_MATCH_1}")
  endif()
endforeach()

foreach(file IN LISTS installed)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    message(STATUS "Removed ${file}")
  endif()
endforeach()

if(prefix STREQUAL "")
  return()
endif()
# Folders other programs install into too stay even when empty.
set(shared_folders bin lib share share/applications share/metainfo share/icons share/icons/hicolor)
list(TRANSFORM shared_folders PREPEND "${prefix}/")
foreach(file IN LISTS installed)
  get_filename_component(folder "${file}" DIRECTORY)
  while(IS_DIRECTORY "${folder}" AND NOT folder STREQUAL prefix AND NOT folder IN_LIST shared_folders)
    cmake_path(IS_PREFIX prefix "${folder}" below_prefix)
    if(NOT below_prefix)
      break()
    endif()
    # rmdir removes a folder only when it is empty, hidden files included.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE not_empty OUTPUT_QUIET ERROR_QUIET)
    if(not_empty)
      break()
    endif()
    message(STATUS "Removed empty folder ${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
