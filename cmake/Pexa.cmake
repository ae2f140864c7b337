# Shared build helpers.
#
#   pexa_library(NAME <lib> [SOURCES ...] [GLOB] LIBS ...)
#       a static library; GLOB takes every .cpp/.c of the calling folder (not its sub-folders).
#   pexa_test(NAME <prog> SOURCES ... LIBS ... [WINDOWS] [PARTS <suffix> <filter> ...]
#             [SUITE64 <test> ...] [CASES64 <pattern> ...])
#       one GoogleTest program, run by ctest through Wine as one test. PARTS runs a long
#       program as several tests side by side: <prog>_<suffix> runs the cases its GoogleTest
#       filter picks, and <prog> itself every case no part picks (all of them listed in
#       <prog>_TESTS afterwards). SUITE64 names the tests (<prog> or <prog>_<suffix>) that only
#       the 64-bit suite runs: the 32-bit tree (PEXA_TREE32) adds no such test, and builds a
#       program none of whose tests it runs only when asked for by name (docs/testing.md says
#       what the emulated 32-bit suite runs and why). CASES64 names cases (GoogleTest
#       patterns, Suite.Case or Suite.*) that only the 64-bit suite runs: in the 32-bit tree
#       every test of the program leaves them out of its filter. WINDOWS marks a
#       program that opens windows on the X display: scripts/wine-run then gives it an X
#       server and a Wine desktop of its own, so window tests run side by side (label
#       `windows`: `ctest -L windows` picks them). A test added with add_test that runs
#       scripts/wine-run gets the same with the test property ENVIRONMENT PEXA_OWN_DISPLAY=24
#       (or 16: the depth).
#   pexa_benchmark(NAME <prog> SOURCES ... LIBS ...)
#       a program that prints timings; built, never run by ctest.
#   With PEXA_TESTS OFF, pexa_test and pexa_benchmark targets are left out of the build;
#   with PEXA_BENCHMARKS OFF, pexa_benchmark targets are.
#   pexa_dll(NAME <file stem> SOURCES ... [DEF file] LIBS ...)
#       a DLL beside the program (no "lib" prefix).

#   Batches: with PEXA_UNITY ON (the default) the C++ sources of every target made by these
#   functions are compiled PEXA_UNITY_BATCH at a time, each batch one generated source of the
#   build folder that includes its members by paths relative to itself (so that a clone in
#   another folder finds the same batches in the compiler cache). Most of a source's compile
#   time is the Windows and afx headers, read once per batch then. A source that must stay a
#   unit of its own (names of its own that clash with a neighbour's) gets the source property
#   PEXA_OWN_UNIT before its target is made.
#   With PEXA_PCH ON (the default) every test program also uses the one precompiled header
#   of its tree (tests/CMakeLists.txt, target pexa_test_pch).

option(PEXA_UNITY "Compile each target's C++ sources in batches" ON)
option(PEXA_PCH "Precompile the headers every test program reads, once per tree" ON)
set(PEXA_UNITY_BATCH 16 CACHE STRING "C++ sources per batch when PEXA_UNITY is ON")

function(pexa_unity target)
  if(NOT PEXA_UNITY)
    return()
  endif()
  # A test fixture of a source's own (in its unnamed namespace) is a base of the tests that the
  # batch's main file does not define itself: by design here, not worth a warning.
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  get_target_property(srcs ${target} SOURCES)
  set(members)
  foreach(src IN LISTS srcs)
    if(NOT src MATCHES "\\.cpp$")
      continue()
    endif()
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    get_source_file_property(own ${abs} PEXA_OWN_UNIT)
    get_source_file_property(generated ${abs} GENERATED)
    if(NOT own AND NOT generated)
      list(APPEND members ${abs})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES members)
  list(LENGTH members n)
  if(n LESS 2)
    return()
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/batches)
  set(index 0)
  set(count 0)
  set(text "")
  set(batch_members)
  foreach(abs IN LISTS members)
    file(RELATIVE_PATH rel ${dir} ${abs})
    string(APPEND text "#include \"${rel}\"\n")
    list(APPEND batch_members ${abs})
    math(EXPR count "${count} + 1")
    math(EXPR seen "${index} * ${PEXA_UNITY_BATCH} + ${count}")
    if(count EQUAL PEXA_UNITY_BATCH OR seen EQUAL n)
      set(batch ${dir}/${target}_${index}.cpp)
      # Written only when it changes, so that a new configure compiles nothing again.
      file(CONFIGURE OUTPUT ${batch} CONTENT "// A batch of ${target}'s sources, made by CMake.\n${text}" @ONLY)
      set_source_files_properties(${batch_members} PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE ${batch})
      math(EXPR index "${index} + 1")
      set(count 0)
      set(text "")
      set(batch_members)
    endif()
  endforeach()
endfunction()

# The optimisation of the test programs' own sources (pexa_test, and the owner of their
# precompiled header, whose flags they share): -Og compiles a test batch in about three
# quarters of the processor time of -O1; the tests' own work (the rules tests' reference
# judge the heaviest) runs no slower measurably.
set(PEXA_TEST_OPT -Og)

# The 32-bit tree: the shipped program, and the tests of the emulated 32-bit suite (pexa_test's
# SUITE64 names those it leaves to the 64-bit suite).
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(PEXA_TREE32 ON)
else()
  set(PEXA_TREE32 OFF)
endif()

# Test programs run under Wine through this script.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_SOURCE_DIR}/scripts/wine-run)

# The 32-bit program does its floating point in SSE registers: x87 code is slow under
# emulation and rounds differently from the 64-bit build; every processor it meets has SSE2.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-msse2> $<$<COMPILE_LANGUAGE:C,CXX>:-mfpmath=sse>)
endif()

# System libraries the program and its tests link against.
add_library(pexa_sys INTERFACE)
target_link_libraries(pexa_sys INTERFACE
  gdiplus msimg32 comctl32 comdlg32 ole32 oleaut32 uuid shell32 shlwapi
  winmm ws2_32 version advapi32 imm32 gdi32 user32 kernel32)

function(pexa_library)
  cmake_parse_arguments(P "GLOB" "NAME" "SOURCES;LIBS" ${ARGN})
  set(srcs ${P_SOURCES})
  if(P_GLOB)
    file(GLOB globbed CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
    list(APPEND srcs ${globbed})
  endif()
  if(NOT srcs)
    # A folder whose sources have not landed yet: an empty library keeps its users linking.
    add_library(${P_NAME} INTERFACE)
    target_link_libraries(${P_NAME} INTERFACE ${P_LIBS} pexa_sys)
    return()
  endif()
  add_library(${P_NAME} STATIC ${srcs})
  target_link_libraries(${P_NAME} PUBLIC ${P_LIBS} pexa_sys)
  pexa_unity(${P_NAME})
endfunction()

# With PEXA_TESTS OFF the targets still exist (a folder may add options to them) but are left
# out of the build and of ctest.
function(pexa_test)
  cmake_parse_arguments(P "WINDOWS" "NAME" "SOURCES;LIBS;PARTS;SUITE64;CASES64" ${ARGN})
  if(NOT PEXA_TESTS)
    add_executable(${P_NAME} EXCLUDE_FROM_ALL ${P_SOURCES})
    target_link_libraries(${P_NAME} PRIVATE ${P_LIBS} pexa_sys)
    return()
  endif()
  # The tests this tree runs.
  set(all ${P_NAME})
  set(parts ${P_PARTS})
  while(parts)
    list(POP_FRONT parts suffix filter)
    list(APPEND all ${P_NAME}_${suffix})
  endwhile()
  foreach(t IN LISTS P_SUITE64)
    if(NOT t IN_LIST all)
      message(FATAL_ERROR "pexa_test(${P_NAME}): SUITE64 names ${t}, no test of this program")
    endif()
  endforeach()
  set(runs ${all})
  # The cases the 32-bit tree leaves out, as the negative patterns of each test's filter.
  set(out "")
  if(PEXA_TREE32)
    list(REMOVE_ITEM runs ${P_SUITE64})
    list(JOIN P_CASES64 ":" out)
  endif()
  if(runs)
    add_executable(${P_NAME} ${P_SOURCES})
  else()
    add_executable(${P_NAME} EXCLUDE_FROM_ALL ${P_SOURCES})
  endif()
  pexa_unity(${P_NAME})
  # A test program's own sources are optimised for debugging only (PEXA_TEST_OPT after the
  # build type's -O2): their compilation is shorter, and the code they test (the libraries,
  # the program, its DLLs, tests/support) keeps -O2.
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo)$")
    target_compile_options(${P_NAME} PRIVATE ${PEXA_TEST_OPT})
  endif()
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS} gtest gtest_main pexa_sys)
  target_include_directories(${P_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # The headers every test program reads, precompiled once per tree (tests/CMakeLists.txt).
  if(TARGET pexa_test_pch)
    target_precompile_headers(${P_NAME} REUSE_FROM pexa_test_pch)
  endif()
  # scripts/wine-run starts every program through the desktop starter.
  add_dependencies(${P_NAME} winedesk)
  # The game model reads ".\fans.dat" of the working folder: each test program's working folder
  # (its binary folder) gets the default table, as the program's own folder has it.
  add_dependencies(${P_NAME} fans_content)
  add_custom_command(TARGET ${P_NAME} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_BINARY_DIR}/bin/fans.dat
            ${CMAKE_CURRENT_BINARY_DIR}/fans.dat)
  set(tests "")
  set(rest "")
  while(P_PARTS)
    list(POP_FRONT P_PARTS suffix filter)
    if(NOT filter)
      message(FATAL_ERROR "pexa_test(${P_NAME}): part ${suffix} has no filter")
    endif()
    if(${P_NAME}_${suffix} IN_LIST runs)
      set(picked ${filter})
      if(out)
        if(filter MATCHES "-")
          string(APPEND picked ":${out}")
        else()
          string(APPEND picked "-${out}")
        endif()
      endif()
      add_test(NAME ${P_NAME}_${suffix} COMMAND ${P_NAME} --gtest_color=no
               --gtest_filter=${picked})
      list(APPEND tests ${P_NAME}_${suffix})
    endif()
    string(APPEND rest ":${filter}")
  endwhile()
  if(${P_NAME} IN_LIST runs)
    if(out)
      string(APPEND rest ":${out}")
    endif()
    if(rest)
      string(SUBSTRING "${rest}" 1 -1 rest)
      add_test(NAME ${P_NAME} COMMAND ${P_NAME} --gtest_color=no --gtest_filter=-${rest})
    else()
      add_test(NAME ${P_NAME} COMMAND ${P_NAME} --gtest_color=no)
    endif()
    list(APPEND tests ${P_NAME})
  endif()
  # Every test of the program this tree runs, for the caller's own properties.
  set(${P_NAME}_TESTS ${tests} PARENT_SCOPE)
  if(NOT tests)
    return()
  endif()
  set(labels unit)
  if(P_WINDOWS)
    set(labels windows)
    # Its own X server (one keyboard focus, one pointer) and its own Wine desktop (one
    # foreground window, one cursor position): nothing to share with the others.
    set_property(TEST ${tests} APPEND PROPERTY ENVIRONMENT PEXA_OWN_DISPLAY=24)
  endif()
  set_tests_properties(${tests} PROPERTIES LABELS "${labels}" TIMEOUT 1500)
endfunction()

function(pexa_benchmark)
  cmake_parse_arguments(P "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(PEXA_TESTS AND PEXA_BENCHMARKS)
    add_executable(${P_NAME} ${P_SOURCES})
  else()
    add_executable(${P_NAME} EXCLUDE_FROM_ALL ${P_SOURCES})
  endif()
  pexa_unity(${P_NAME})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS} pexa_sys)
endfunction()

function(pexa_dll)
  cmake_parse_arguments(P "" "NAME;DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${P_NAME} SHARED ${P_SOURCES} ${P_DEF})
  pexa_unity(${P_NAME})
  set_target_properties(${P_NAME} PROPERTIES PREFIX "" OUTPUT_NAME ${P_NAME})
  target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
endfunction()

# GoogleTest, cross-built from Debian's sources.
if(EXISTS /usr/src/googletest/CMakeLists.txt)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
endif()

# libpng (with the animated-PNG extension) and zlib, static, for the target's processor.
set(PEXA_ZLIB /usr/${TOOLCHAIN_PREFIX}/lib/libz.a)
set(PEXA_LIBPNG ${PEXA_DEPS_DIR}/${TOOLCHAIN_PREFIX}/libpng)
add_library(pexa_png INTERFACE)
target_include_directories(pexa_png INTERFACE ${PEXA_LIBPNG}/include)
target_link_libraries(pexa_png INTERFACE ${PEXA_LIBPNG}/lib/libpng16.a ${PEXA_ZLIB})
add_library(pexa_zlib INTERFACE)
target_link_libraries(pexa_zlib INTERFACE ${PEXA_ZLIB})

# Build-time content generators (tools/gen_*) are Python scripts run with Debian's own Python 3
# and its imaging package (python3-pil), both installed by scripts/setup.
set(PEXA_PYTHON /usr/bin/python3 CACHE FILEPATH "Python 3 with PIL for the content generators")
