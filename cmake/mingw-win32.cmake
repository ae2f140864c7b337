# Cross toolchain: 32-bit Windows (the shipped program) through mingw-w64 (posix threads variant).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(TOOLCHAIN_PREFIX i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
