# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-thread
# variant, whose std::thread and std::mutex work). Used by build-deps for SDL2
# and by build for the program:
#   cmake -DCMAKE_TOOLCHAIN_FILE=packaging/windows/toolchain.cmake \
#         -DVORLUND_WINDOWS_DEPS=PREFIX ...
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-ranlib CACHE FILEPATH "")
# Headers and libraries come from the mingw-w64 tree and the dependency
# prefix only, never from the build machine's /usr.
# The prefix comes first, so that its zlib is found, not a libz-mingw-w64-dev.
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VORLUND_WINDOWS_DEPS)
if(VORLUND_WINDOWS_DEPS)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${VORLUND_WINDOWS_DEPS})
  set(ENV{PKG_CONFIG_LIBDIR} ${VORLUND_WINDOWS_DEPS}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Cross-built tests run under Wine.
# (wine64 itself: the wine wrapper warns on every start that 32-bit Wine is missing.)
if(EXISTS /usr/lib/wine/wine64)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR wine)
endif()
