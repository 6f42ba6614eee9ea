# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (scripts/windows.sh). The posix
# thread model: the win32 one has no std::mutex in GCC 12. Programs built here that the build
# itself runs (the picture, song and icon tools, the test discovery) run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triplet}-g++-posix)
set(CMAKE_AR ${triplet}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triplet}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_RC_COMPILER ${triplet}-windres)
# wine spells file names in the locale's encoding, which the C locale limits to ASCII.
# FROZE_WINE_FOLDER (scripts/windows.sh gives build-windows/): where wine keeps its prefix (wine/)
# and its server's socket (tmp/), so that a build or a ctest run by hand makes no ~/.wine.
set(wine_environment LC_ALL=C.UTF-8 WINEDEBUG=-all)
if(FROZE_WINE_FOLDER)
  list(APPEND wine_environment WINEPREFIX=${FROZE_WINE_FOLDER}/wine TMPDIR=${FROZE_WINE_FOLDER}/tmp)
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR env ${wine_environment} wine)

# FROZE_WINDOWS_PREFIX: where the cross-built libraries are installed.
set(CMAKE_FIND_ROOT_PATH ${FROZE_WINDOWS_PREFIX} /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES FROZE_WINDOWS_PREFIX FROZE_WINE_FOLDER)

# One executable that needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
