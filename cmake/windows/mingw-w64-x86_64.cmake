# Cross-compiling for 64-bit Windows with Debian's mingw-w64, in its POSIX-threads flavour
# (std::thread and std::mutex need it). Used for Qt's own build and for the program's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_kalvoresMingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_kalvoresMingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_kalvoresMingw}-g++-posix)
set(CMAKE_RC_COMPILER ${_kalvoresMingw}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${_kalvoresMingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
