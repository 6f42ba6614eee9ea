# `cpack` in the Windows build folder (scripts/windows.sh): the zip and the installer of what is
# installed here: the game, its files, its documents with Windows line ends, and every licence of
# what froze.exe holds.
set(FROZE_WINDOWS_SOURCES "" CACHE PATH "Where scripts/windows.sh unpacked the libraries' Debian source packages")
if(NOT EXISTS ${FROZE_WINDOWS_SOURCES}/libsdl2/debian/copyright)
  message(FATAL_ERROR "FROZE_WINDOWS_SOURCES must name the libraries' unpacked sources (scripts/windows.sh fetches them)")
endif()

install(TARGETS froze RUNTIME DESTINATION .)
install(FILES ${FROZE_GAME_DIR}/froze.bmp ${FROZE_GAME_DIR}/win.bmp ${FROZE_GAME_DIR}/froze.qvx ${FROZE_WINDOWS_ICON}
        DESTINATION .)

# A text file with the line ends every Windows editor reads, the version written in.
function(froze_windows_text source target)
  file(READ ${source} text)
  string(REPLACE "@VERSION@" "${PROJECT_VERSION}" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${CMAKE_BINARY_DIR}/packaging/${target} "${text}")
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${target} DESTINATION .)
endfunction()
froze_windows_text(${CMAKE_SOURCE_DIR}/packaging/windows/README.txt README.txt)
# The documentation the game's screens name.
froze_windows_text(${CMAKE_SOURCE_DIR}/README.md README.md)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/windows/COPYING.txt DESTINATION .)

set(licences
  SDL2 ${FROZE_WINDOWS_SOURCES}/libsdl2/debian/copyright
  zlib ${FROZE_WINDOWS_SOURCES}/zlib/debian/copyright
  libpng ${FROZE_WINDOWS_SOURCES}/libpng1.6/debian/copyright
  adplug ${FROZE_WINDOWS_SOURCES}/adplug/debian/copyright
  console-data /usr/share/doc/console-data/copyright
  mingw-w64 /usr/share/doc/mingw-w64-x86-64-dev/copyright
  gcc-runtime /usr/share/doc/gcc-mingw-w64-base/copyright
  GPL-2 /usr/share/common-licenses/GPL-2
  LGPL-2.1 /usr/share/common-licenses/LGPL-2.1)
while(licences)
  list(POP_FRONT licences name file)
  install(FILES ${file} DESTINATION licences RENAME ${name}.txt)
endwhile()

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME froze)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
# The installer is packaging/windows/NSIS.template.in, configured by CPack.
set(CPACK_NSIS_EXECUTABLE_PRE_ARGUMENTS -V2)
list(PREPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/packaging/windows)
# The file names, and the zip's one folder, differ by generator.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageNames.cmake)
include(CPack)
