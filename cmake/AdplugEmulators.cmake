# adplug's FM emulator classes only, compiled from its unpacked source (ADPLUG_SOURCE_DIR), under
# the include path the game uses for the system's library: for builds where the system has none
# (the web page, Windows).
set(adplug_headers ${CMAKE_BINARY_DIR}/adplug-include/adplug)
file(MAKE_DIRECTORY ${adplug_headers})
foreach(header opl.h emuopl.h fmopl.h nemuopl.h nukedopl.h)
  configure_file(${ADPLUG_SOURCE_DIR}/src/${header} ${adplug_headers}/${header} COPYONLY)
endforeach()
add_library(adplug_emulators STATIC
  ${ADPLUG_SOURCE_DIR}/src/emuopl.cpp ${ADPLUG_SOURCE_DIR}/src/fmopl.c
  ${ADPLUG_SOURCE_DIR}/src/nemuopl.cpp ${ADPLUG_SOURCE_DIR}/src/nukedopl.c)
target_include_directories(adplug_emulators SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/adplug-include PRIVATE ${ADPLUG_SOURCE_DIR}/src)
target_compile_options(adplug_emulators PRIVATE -w)
