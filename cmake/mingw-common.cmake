# Shared by the two cross toolchains: expects CMAKE_SYSTEM_PROCESSOR and TOOLCHAIN_PREFIX.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Every binary carries its own runtime: no libgcc/libstdc++/winpthread DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# A compiler cache kept outside the work tree (scripts/build sets where and how large), so a
# fresh clone of nearly the same tree rebuilds little. PEXA_CCACHE=OFF builds without it.
if(NOT DEFINED PEXA_CCACHE OR PEXA_CCACHE)
  find_program(PEXA_CCACHE_PROGRAM ccache)
  if(PEXA_CCACHE_PROGRAM)
    set(CMAKE_C_COMPILER_LAUNCHER   ${PEXA_CCACHE_PROGRAM})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${PEXA_CCACHE_PROGRAM})
  endif()
endif()
