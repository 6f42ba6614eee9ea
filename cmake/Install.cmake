# `cmake --install`: the game, its files, its menu entry, icons, metainfo, manual pages and
# documents, where Debian (and the freedesktop conventions) put them.
install(TARGETS froze RUNTIME DESTINATION ${FROZE_INSTALL_GAMESDIR})
# The song tool is part of the game, so it goes where games go.
install(TARGETS qvx RUNTIME DESTINATION ${FROZE_INSTALL_GAMESDIR})
install(FILES ${FROZE_GAME_DIR}/froze.bmp ${FROZE_GAME_DIR}/win.bmp ${FROZE_GAME_DIR}/froze.qvx
        DESTINATION ${FROZE_INSTALL_GAMEDATADIR})

set(FROZE_APP_ID org.tundralia.froze)
# The menu entry names the executable by its installed path: games/ is not on every PATH (root's,
# or a prefix of one's own), and the menu hides an entry whose program it cannot find.
install(CODE "
  set(FROZE_EXECUTABLE \"\${CMAKE_INSTALL_PREFIX}/${FROZE_INSTALL_GAMESDIR}/froze\")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/${FROZE_APP_ID}.desktop.in
                 \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${FROZE_APP_ID}.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/${FROZE_APP_ID}.desktop\")")
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# AppStream wants a screenshot on the web; the build renders it (screenshots/main-menu.png) for
# whoever publishes it, and the metainfo names it once its address is known.
set(FROZE_SCREENSHOT_URL "" CACHE STRING "Web address of the main-menu screenshot, for the AppStream metainfo")
set(FROZE_METAINFO_SCREENSHOTS "")
if(FROZE_SCREENSHOT_URL)
  string(CONCAT FROZE_METAINFO_SCREENSHOTS
    "  <screenshots>\n"
    "    <screenshot type=\"default\">\n"
    "      <caption>The main menu over the title picture</caption>\n"
    "      <image type=\"source\" width=\"640\" height=\"480\">${FROZE_SCREENSHOT_URL}</image>\n"
    "    </screenshot>\n"
    "  </screenshots>\n")
endif()
set(FROZE_METAINFO ${CMAKE_BINARY_DIR}/packaging/${FROZE_APP_ID}.metainfo.xml)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${FROZE_APP_ID}.metainfo.xml.in ${FROZE_METAINFO} @ONLY)
install(FILES ${FROZE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The game takes it itself, so only where the build can run what it builds.
if(NOT CMAKE_CROSSCOMPILING)
  set(FROZE_SCREENSHOT ${CMAKE_BINARY_DIR}/screenshots/main-menu.png)
  add_custom_command(OUTPUT ${FROZE_SCREENSHOT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/screenshots
    COMMAND froze --headless --keys "1 space shot:${FROZE_SCREENSHOT}" > /dev/null
    WORKING_DIRECTORY ${FROZE_GAME_DIR}
    DEPENDS froze
    COMMENT "Taking the screenshot of the main menu")
  add_custom_target(froze_screenshot ALL DEPENDS ${FROZE_SCREENSHOT})
endif()

# Manual pages, compressed as Debian installs them.
set(FROZE_MANUAL_PAGES froze.6 qvx.1)
foreach(page ${FROZE_MANUAL_PAGES})
  string(REGEX MATCH "[0-9]$" section ${page})
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/docs/${page} > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/docs/${page})
  list(APPEND FROZE_MANUAL_FILES ${compressed})
  install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(froze_manual_pages ALL DEPENDS ${FROZE_MANUAL_FILES})

install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/docs/song_format.md
        ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The credits and the exit screen send the player to README.md in the game's folder: there it is a
# link to the documentation's copy.
file(RELATIVE_PATH FROZE_README_FROM_GAME_FILES /${FROZE_INSTALL_GAMEDATADIR} /${CMAKE_INSTALL_DOCDIR}/README.md)
install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FROZE_INSTALL_GAMEDATADIR}\")
  file(CREATE_LINK ${FROZE_README_FROM_GAME_FILES}
       \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${FROZE_INSTALL_GAMEDATADIR}/README.md\" SYMBOLIC)")
