# The Windows build (scripts/windows.sh): the host room for Windows, the libraries cross-built from
# Debian's sources under the names the Linux build finds them by, and what makes froze.exe a
# Windows program: no console of its own, its icon, its version and its manifest.
set(FROZE_HOST_ROOM host/windows)
set(ADPLUG_SOURCE_DIR "" CACHE PATH "adplug's unpacked source package")
if(NOT EXISTS ${ADPLUG_SOURCE_DIR}/src/nukedopl.c)
  message(FATAL_ERROR "ADPLUG_SOURCE_DIR must name adplug's unpacked source (scripts/windows.sh fetches it)")
endif()
enable_language(C)
include(${CMAKE_CURRENT_LIST_DIR}/../AdplugEmulators.cmake)
add_library(PkgConfig::ADPLUG INTERFACE IMPORTED)
target_link_libraries(PkgConfig::ADPLUG INTERFACE adplug_emulators)

find_package(SDL2 CONFIG REQUIRED)
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# The program has its own main, which takes its arguments from the wide command line.
target_link_libraries(PkgConfig::SDL2 INTERFACE SDL2::SDL2-static)
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)
# No X server: SDL's renderer draws the window.
add_library(PkgConfig::X11 INTERFACE IMPORTED)
set(FROZE_X11 OFF)

# libpng's static library needs zlib after it.
find_package(ZLIB REQUIRED)
set_property(TARGET PNG::PNG APPEND PROPERTY INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)

