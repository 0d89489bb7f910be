# Cross-compiling for 64-bit Windows with Debian's MinGW-w64. The "posix" compilers have
# std::thread; everything links statically so that the programs need no DLL beyond Windows' own
# (no libwinpthread, libstdc++ or libgcc DLL).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_orv_host x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_orv_host}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_orv_host}-g++-posix)
set(CMAKE_RC_COMPILER ${_orv_host}-windres)
set(CMAKE_AR ${_orv_host}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_orv_host}-ranlib CACHE FILEPATH "")

# Libraries and headers come only from the MinGW-w64 tree and from the prefixes named in
# CMAKE_PREFIX_PATH (the cross-built dependencies), never from the build machine's /usr.
set(CMAKE_FIND_ROOT_PATH /usr/${_orv_host} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
# Wine runs the cross-built programs, for CMake's own checks too.
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
