cmake_minimum_required(VERSION 3.20)
# Checks the rooms of src/: a file may include headers of its own room and of the rooms its row
# below allows, nothing else; the system's own interfaces (SDL, X11, emscripten, POSIX, Windows)
# only in the rooms that stand in for a system.
set(rooms
  common "-"
  host "common"
  machine "common,host"
  sound "common,machine"
  capture "common,machine"
  session "common,host,machine,sound,capture"
  settings "common,host,machine,sound"
  game/state "common,machine"
  game/ui "common,machine,game/state"
  game/pictures "common,machine,game/state"
  game/music "common,machine,game/state"
  game/play "common,machine,game/state,game/ui,game/pictures,game/music"
  game/screens "common,machine,game/state,game/ui,game/pictures,game/music,game/play"
  game/flow "common,machine,game/state,game/ui,game/pictures,game/music,game/play,game/screens"
  backends/headless "common,machine,sound,session"
  backends/present "common,machine,sound"
  backends/window "common,host,machine,sound,capture,backends/present"
  backends/web "common,host,machine,sound,capture,backends/present"
  app "common,host,machine,sound,capture,session,settings,game/state,game/flow,backends/headless,backends/window,backends/web")
# (Lists inside a row are separated by commas.)
# Which room may use which of the system's interfaces, and the includes that show each.
set(system_interfaces
  SDL "backends/window" "(SDL2/)?SDL"
  X11 "backends/window" "X11/"
  emscripten "backends/web" "emscripten"
  POSIX "host,backends/window,app" "(unistd|fcntl|signal|dirent|pwd|poll|sys/[a-z_]+)\\.h"
  Windows "host,app" "(windows|io|fcntl|direct)\\.h|winbase|shellapi")

set(names "")
list(LENGTH rooms count)
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET rooms ${i} room)
  list(GET rooms ${j} allowed)
  string(REPLACE "/" "_" key ${room})
  string(REPLACE "," ";" allowed "${allowed}")
  set(allowed_${key} "${allowed}")
  list(APPEND names ${room})
endforeach()

# The room of a path below src/: the longest room name it starts with.
function(room_of path out)
  set(found "")
  foreach(room ${names})
    string(LENGTH "${room}" length)
    string(LENGTH "${found}" found_length)
    if(path MATCHES "^${room}/" AND length GREATER found_length)
      set(found ${room})
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE sources ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(faults "")
foreach(file ${sources})
  file(RELATIVE_PATH relative ${SOURCE_DIR}/src ${file})
  room_of(${relative} own)
  if(own STREQUAL "")
    string(APPEND faults "${relative}: in no room\n")
    continue()
  endif()
  string(REPLACE "/" "_" own_key ${own})
  file(STRINGS ${file} includes REGEX "^#[ \t]*include[ \t]*\"[^\"]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" target ${line})
    room_of(${target} target_room)
    if(target_room STREQUAL "" OR target_room STREQUAL own)
      continue()
    endif()
    if(NOT target_room IN_LIST allowed_${own_key})
      string(APPEND faults "${relative} includes ${target}: ${own}/ may not use ${target_room}/\n")
    endif()
  endforeach()
  list(LENGTH system_interfaces interface_count)
  math(EXPR interface_last "${interface_count} - 1")
  foreach(i RANGE 0 ${interface_last} 3)
    math(EXPR j "${i} + 1")
    math(EXPR k "${i} + 2")
    list(GET system_interfaces ${i} interface)
    list(GET system_interfaces ${j} users)
    list(GET system_interfaces ${k} pattern)
    string(REPLACE "," "|" users_pattern "${users}")
    if(own MATCHES "^(${users_pattern})(/|$)")
      continue()
    endif()
    file(STRINGS ${file} hits REGEX "^#[ \t]*include[ \t]*<(${pattern})")
    if(hits)
      string(APPEND faults "${relative} uses ${interface}: only ${users} may\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "${faults}")
endif()
message(STATUS "every include stays within what its room may use; the system's interfaces only in the rooms that stand in for it")
