# froze.exe as a Windows program: a window program (Explorer opens no console for it; one it is
# started from is attached at start, host/windows/standard_streams.cpp), with the game's icon,
# its version information and a manifest.
set_target_properties(froze PROPERTIES WIN32_EXECUTABLE ON)

set(FROZE_WINDOWS_ICON ${CMAKE_BINARY_DIR}/generated/froze.ico)
set(icon_pngs)
foreach(size 16 24 32 48)
  list(APPEND icon_pngs ${CMAKE_BINARY_DIR}/icons/hicolor/${size}x${size}/apps/froze.png)
endforeach()
# The 256-pixel one stays a PNG inside the icon, as Windows takes it: one of every colour, where
# the icon theme's are indexed.
set(rgba_icon ${CMAKE_BINARY_DIR}/generated/froze-256-rgba.png)
add_custom_command(OUTPUT ${FROZE_WINDOWS_ICON}
  COMMAND froze_icon_tool --rgba ${CMAKE_SOURCE_DIR}/assets/icons/icon-256.scene 256 256 256 ${rgba_icon}
  COMMAND icotool -c -o ${FROZE_WINDOWS_ICON} ${icon_pngs} -r ${rgba_icon}
  DEPENDS froze_icons froze_icon_tool ${CMAKE_SOURCE_DIR}/assets/icons/icon-256.scene
  COMMENT "Making the Windows icon froze.ico")
add_custom_target(froze_windows_icon DEPENDS ${FROZE_WINDOWS_ICON})

set(FROZE_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)
configure_file(${CMAKE_CURRENT_LIST_DIR}/froze.manifest ${CMAKE_BINARY_DIR}/generated/froze.manifest COPYONLY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/froze.rc.in ${CMAKE_BINARY_DIR}/generated/froze.rc @ONLY)
target_sources(froze PRIVATE ${CMAKE_BINARY_DIR}/generated/froze.rc)
set_source_files_properties(${CMAKE_BINARY_DIR}/generated/froze.rc PROPERTIES
  OBJECT_DEPENDS "${FROZE_WINDOWS_ICON};${CMAKE_BINARY_DIR}/generated/froze.manifest")
add_dependencies(froze froze_windows_icon)
