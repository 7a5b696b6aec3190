# Checks that the folders of src/ include each other only downwards, so that no folder includes a
# folder that includes it back. Run as a test: cmake -DSRC=<src folder> -P check_layers.cmake
#
# Each folder has a rank; a file may include only folders of a lower rank (and its own folder).
# Folders of the same rank (net beside models, commands beside transfer) never include each other.
#
#   common 0   the shared helpers
#   db 1       the database file, statements, migrations
#   assets 1   the embedded interface
#   models 2   one module per table
#   net 2      the AI proxy's HTTP client and URL parser
#   app 3      configuration, application state, data folder, lock, menu model, grants, updater
#   commands 4 bodies with logic of their own (fonts, AI proxy, statistics)
#   transfer 4 move files and imports
#   bridge 5   declarations, command table, readers, dispatcher, frame operations
#   platform 6 the hosts and their one start routine
cmake_minimum_required(VERSION 3.25)

set(rank_common 0)
set(rank_db 1)
set(rank_assets 1)
set(rank_models 2)
set(rank_net 2)
set(rank_app 3)
set(rank_commands 4)
set(rank_transfer 4)
set(rank_bridge 5)
set(rank_platform 6)

if(NOT SRC)
  message(FATAL_ERROR "pass -DSRC=<the src folder>")
endif()

file(GLOB_RECURSE files RELATIVE "${SRC}" "${SRC}/*.h" "${SRC}/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" folder "${file}")
  if(NOT DEFINED rank_${folder})
    list(APPEND faults "${file}: the folder `${folder}` has no place in the layers (cmake/check_layers.cmake)")
    continue()
  endif()
  file(STRINGS "${SRC}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"/]+/")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"/]+)/.*$" "\\1" target "${line}")
    if(target STREQUAL folder)
      continue()
    endif()
    if(NOT DEFINED rank_${target})
      if(EXISTS "${SRC}/${target}")
        list(APPEND faults "${file}: includes `${target}`, which has no place in the layers")
      endif()
      continue()
    endif()
    if(NOT rank_${target} LESS rank_${folder})
      string(STRIP "${line}" shown)
      list(APPEND faults "${file}: `${folder}` may not include `${target}` (${shown})")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "Folders of src/ include upwards:\n${text}")
endif()
message(STATUS "Every include of src/ goes downwards")
