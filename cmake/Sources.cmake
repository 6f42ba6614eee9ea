# The sources of each library of the program and the warnings its own code is built with, for the
# native build and the web build alike: a file added to a room is built everywhere.
# FROZE_SOURCE_ROOT is the project's folder; FROZE_HOST_ROOM the host room of the system built for.
if(NOT FROZE_HOST_ROOM)
  set(FROZE_HOST_ROOM host/posix)
endif()

function(froze_room_sources out)
  set(files)
  foreach(room ${ARGN})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${FROZE_SOURCE_ROOT}/src/${room}/*.cpp)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# The PC the game stands on, the sound, the sessions, the screen's reading and the player's settings; the PNG writer,
# which needs libpng, on its own (the browser saves pictures through its canvas).
froze_room_sources(FROZE_CORE_SOURCES ${FROZE_HOST_ROOM} common machine sound session capture settings)
# What every system's host room shares.
file(GLOB FROZE_HOST_SHARED_SOURCES CONFIGURE_DEPENDS ${FROZE_SOURCE_ROOT}/src/host/*.cpp)
list(APPEND FROZE_CORE_SOURCES ${FROZE_HOST_SHARED_SOURCES})
set(FROZE_PNG_SOURCES ${FROZE_SOURCE_ROOT}/src/capture/png_writer.cpp)
list(REMOVE_ITEM FROZE_CORE_SOURCES ${FROZE_PNG_SOURCES})
froze_room_sources(FROZE_GAME_SOURCES game)
# What the native program's entry and the web page's share: the command line, and one run of a
# session with its outputs.
set(FROZE_APP_SHARED_SOURCES ${FROZE_SOURCE_ROOT}/src/app/command_line.cpp ${FROZE_SOURCE_ROOT}/src/app/session_outputs.cpp
    ${FROZE_SOURCE_ROOT}/src/app/session_runner.cpp)
froze_room_sources(FROZE_HEADLESS_SOURCES backends/headless)
# What the window and the browser both do to show the screen.
froze_room_sources(FROZE_PRESENT_SOURCES backends/present)
froze_room_sources(FROZE_WINDOW_SOURCES backends/window)
# The window draws through the X server where there is one; elsewhere stand-ins say there is none.
if(NOT DEFINED FROZE_X11 OR FROZE_X11)
  list(FILTER FROZE_WINDOW_SOURCES EXCLUDE REGEX "/without_x11\\.cpp$")
else()
  list(FILTER FROZE_WINDOW_SOURCES EXCLUDE REGEX "/x11_[a-z]+\\.cpp$")
endif()
# The browser backend's portable part (keys, sound, the canvas's picture), tested natively too;
# its emscripten part only in the web build.
set(FROZE_WEB_BACKEND_SOURCES ${FROZE_SOURCE_ROOT}/src/backends/web/web_backend.cpp
    ${FROZE_SOURCE_ROOT}/src/backends/web/watch_gate.cpp)
froze_room_sources(FROZE_WEB_PORTABLE_SOURCES backends/web)
list(REMOVE_ITEM FROZE_WEB_PORTABLE_SOURCES ${FROZE_WEB_BACKEND_SOURCES})

# The program's own code keeps to explicit conversions: a silent narrowing or sign change there is
# how a wrong score or an out-of-range read would slip in.
# GCC 12 at -O3 reports string concatenations as overlapping copies (-Wrestrict) where none can
# be: that warning stays a warning.
set(FROZE_STRICT_WARNINGS -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion $<$<BOOL:${FROZE_WERROR}>:-Werror>
    $<$<AND:$<BOOL:${FROZE_WERROR}>,$<CXX_COMPILER_ID:GNU>>:-Wno-error=restrict>)
