# Read by cpack for each generator: froze-VERSION-windows-x64.zip holds one folder froze-VERSION;
# the installer is froze-VERSION-setup.exe.
if(CPACK_GENERATOR STREQUAL "ZIP")
  set(CPACK_PACKAGE_FILE_NAME froze-${CPACK_PACKAGE_VERSION}-windows-x64)
  # The folder is the prefix: the archive's own top folder would take the file's name.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_PACKAGING_INSTALL_PREFIX /froze-${CPACK_PACKAGE_VERSION})
elseif(CPACK_GENERATOR STREQUAL "NSIS")
  set(CPACK_PACKAGE_FILE_NAME froze-${CPACK_PACKAGE_VERSION}-setup)
endif()
