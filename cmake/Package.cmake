# `cpack -G DEB` in the build folder (scripts/package.sh): a Debian package of what
# cmake/Install.cmake installs, its dependencies computed from the executables.
set(FROZE_PACKAGE_MAINTAINER "TundRalia FroZe developers <froze@tundralia.invalid>" CACHE STRING
    "Name and mail address of the Debian package's maintainer")

# A native package's changelog, compressed as Debian installs it; the copyright file installs
# with the documents.
set(FROZE_PACKAGE_CHANGELOG ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${FROZE_PACKAGE_CHANGELOG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${FROZE_PACKAGE_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(froze_package_changelog ALL DEPENDS ${FROZE_PACKAGE_CHANGELOG})
install(FILES ${FROZE_PACKAGE_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME froze)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Installed through DESTDIR, so that what the install writes names /usr, not the staging folder.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX ${CPACK_PACKAGING_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_CONTACT ${FROZE_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "catch the falling flakes, a small action game with FM music")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The summary above is the synopsis; this is the text below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TundRalia FroZe re-creates a small action game from the days of VGA and FM
sound cards. Flakes fall one at a time down the screen, below a band of
clouds; move the target along the bottom with the arrow keys and catch them.
Eight levels, three difficulties and a practice game, FM music through an
emulated synthesiser chip and PC-speaker effects, in a window or full screen.
.
The package also holds qvx, the tool that compiles, prints and renders the
game's songs.")
include(CPack)
