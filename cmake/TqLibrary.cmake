# One helper declares every component library, so that each folder's
# CMakeLists.txt reads the same:
#
#   tq_library(plat DEPS mach SYSTEM_LIBS pthread)
#
# Sources are the folder's *.cpp, *.mm (Objective-C++), *.m (Objective-C)
# and unix/*.cpp (mac/ is not built here), and those of the subfolders
# named after SUBDIRS; every Name_test.cpp or Name_test.mm beside them
# becomes its own test program <lib>_Name_test, one CTest test of that name
# (tq_test_program). A library or test with Objective-C sources links
# GNUstep's Foundation (platform/gnustep). With DISPLAY_TESTS every test
# program of the library runs in an X display of its own
# (testsupport/xvfb_run.sh) and links the GUI test support
# (testsupport/gui/GuiTest.h). Every test carries its library's name as a
# label: `ctest -L '^uimac$'` runs that library's tests.

set(TQ_WARNINGS -Wall -Wextra -Werror)
# Test programs and the test support libraries are compiled without
# optimisation: they are most of the compile time and gain little from it.
# The component libraries keep the build type's level.
set(TQ_TEST_COMPILE_OPTIONS -O0)
set(TQ_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
if(TQ_SANITIZE)
  # The undefined-behaviour checks are for the code under test, which keeps
  # them; in a test's own source they cost a sixth of its compile time.
  # AddressSanitizer stays there, so that the buffers and objects a test
  # hands to that code keep their guards.
  list(APPEND TQ_TEST_COMPILE_OPTIONS -fno-sanitize=undefined)
endif()

# Source paths in __FILE__ are relative to the tree root
# ("tqcore/base/plat/Exception.cpp"), as the assertion texts expect.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
# Through ccache the compiler sees source paths relative to the build folder
# ("../tqcore/..."), where the build commands run; those lose the prefix too.
file(RELATIVE_PATH tq_source_from_build ${CMAKE_BINARY_DIR} ${CMAKE_SOURCE_DIR})
string(REGEX REPLACE "/$" "" tq_source_from_build "${tq_source_from_build}")
if(tq_source_from_build)
  add_compile_options(-ffile-prefix-map=${tq_source_from_build}/=)
endif()
add_link_options(-rdynamic)
if(TQ_SANITIZE)
  add_compile_options(${TQ_SANITIZE_FLAGS})
  add_link_options(${TQ_SANITIZE_FLAGS})
endif()

set_property(GLOBAL PROPERTY TQ_ALL_LIBS "")

# The time-out, in seconds, of a check that is no test program (a script,
# a fuzz corpus replay).
set(TQ_TEST_TIMEOUT 180)
# The time-out of an end-to-end road: a road runs the wizard, its helper
# and every stand-in, some on an X display, each started and checked in
# turn; on two cores shared with other work a road takes three to four
# times as long as alone, past the time-out of a single test. Every step of
# a road still waits for its own event under its own deadline; this bound
# only ends a road that hangs.
set(TQ_E2E_TIMEOUT 600)
# How long listing a test program's tests may take: generous, as a loaded
# machine starts sanitized programs slowly. The listing runs right after each
# program is linked (in parallel with the rest of the build), not one
# program after another as CTest starts. Only the end-to-end roads are listed.
set(TQ_DISCOVERY_TIMEOUT 120)
# The time-out of a test program, all its tests in turn: as a single test's,
# it only ends a program that hangs.
set(TQ_TEST_PROGRAM_TIMEOUT 900)

# tq_test_program(exe [PROPERTIES name value...]): registers the test
# program exe as one CTest test of its own name that runs every test in it,
# one after another in one process (the program's CROSSCOMPILING_EMULATOR,
# such as an X display of its own, comes first). A start of a sanitized
# program costs a few tenths of a second, one with a display over a second:
# a CTest test per GoogleTest test spent most of the run on them, and more
# still on a machine with few cores. A failed program's output names the
# failed tests; `program --gtest_filter=Suite.Name` runs one.
function(tq_test_program exe)
  cmake_parse_arguments(ARG "" "" "PROPERTIES" ${ARGN})
  add_test(NAME ${exe} COMMAND ${exe} --gtest_color=no)
  set_tests_properties(${exe} PROPERTIES TIMEOUT ${TQ_TEST_PROGRAM_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

# tq_test_launch(target): compiles target through tq_test_launcher (ccache
# set up to reuse a precompiled header), where the build has one.
function(tq_test_launch target)
  if(tq_test_launcher)
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER "${tq_test_launcher}"
                          OBJCXX_COMPILER_LAUNCHER "${tq_test_launcher}")
  endif()
endfunction()

# tq_test_compile(exe [APPKIT]): compiles the test program (or test support
# library) exe as a test (warnings, TQ_TEST_COMPILE_OPTIONS), with
# GoogleTest's header precompiled once for every test program
# (testsupport_pch): gtest.h alone took about two of the three and a half
# seconds of a small test's compile, in each of some 300 programs. With
# APPKIT, for a program that links AppKit, its Objective-C++ source gets
# GNUstep's AppKit headers precompiled with it (testsupport_appkit_pch). The
# test sources read no __DATE__ or __TIME__, which ccache cannot see through
# a precompiled header (tq_test_launcher).
function(tq_test_compile exe)
  cmake_parse_arguments(ARG "APPKIT" "" "" ${ARGN})
  target_compile_options(${exe} PRIVATE ${TQ_WARNINGS} ${TQ_TEST_COMPILE_OPTIONS})
  set(pch testsupport_pch)
  if(ARG_APPKIT)
    get_target_property(srcs ${exe} SOURCES)
    if(srcs MATCHES "\\.mm(;|$)")
      set(pch testsupport_appkit_pch)
    endif()
  endif()
  if(TARGET ${pch})
    target_precompile_headers(${exe} REUSE_FROM ${pch})
    tq_test_launch(${exe})
  endif()
endfunction()

function(tq_library name)
  cmake_parse_arguments(ARG "DISPLAY_TESTS" "" "DEPS;SYSTEM_LIBS;TEST_LIBS;SUBDIRS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/*.mm ${CMAKE_CURRENT_SOURCE_DIR}/*.m
       ${CMAKE_CURRENT_SOURCE_DIR}/unix/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*_test.mm
       ${CMAKE_CURRENT_SOURCE_DIR}/unix/*_test.cpp)
  foreach(sub ${ARG_SUBDIRS})
    file(GLOB subsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.mm ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.m)
    file(GLOB subtests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*_test.cpp
         ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*_test.mm)
    list(APPEND srcs ${subsrcs})
    list(APPEND tests ${subtests})
  endforeach()
  if(tests)
    list(REMOVE_ITEM srcs ${tests})
  endif()

  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform)
  target_link_libraries(${name} ${scope} ${ARG_DEPS} ${ARG_SYSTEM_LIBS})
  if(srcs MATCHES "\\.mm?(;|$)")
    target_link_libraries(${name} ${scope} gnustep)
  endif()
  set_property(GLOBAL APPEND PROPERTY TQ_ALL_LIBS ${name})
  set_property(GLOBAL PROPERTY TQ_DEPS_${name} ${ARG_DEPS})

  if(TQ_TESTS)
    # The test programs of a library with display tests link testsupport_gui,
    # which brings AppKit.
    set(test_pch)
    if(ARG_DISPLAY_TESTS)
      set(test_pch APPKIT)
    endif()
    foreach(test ${tests})
      get_filename_component(base ${test} NAME_WE)
      set(exe ${name}_${base})
      add_executable(${exe} ${test})
      tq_test_compile(${exe} ${test_pch})
      target_link_libraries(${exe} PRIVATE ${name} ${ARG_TEST_LIBS} testsupport)
      if(test MATCHES "\\.mm$")
        target_link_libraries(${exe} PRIVATE gnustep)
      endif()
      if(ARG_DISPLAY_TESTS)
        target_link_libraries(${exe} PRIVATE testsupport_gui)
        # The program runs in a fresh Xvfb of its own.
        set_target_properties(${exe} PROPERTIES CROSSCOMPILING_EMULATOR
                              ${CMAKE_SOURCE_DIR}/testsupport/xvfb_run.sh)
      endif()
      tq_test_program(${exe} PROPERTIES LABELS ${name})
    endforeach()
  endif()
endfunction()

# The component libraries libs need, themselves included, directly or through
# their DEPS, into the variable out: each once, every library before those it
# needs (the order of a link line).
function(tq_component_closure out)
  get_property(all GLOBAL PROPERTY TQ_ALL_LIBS)
  set(done "")
  set(order "")
  # Depth first; a library is appended once everything it needs is.
  set(stack ${ARGN})
  set(entered "")
  while(stack)
    list(GET stack -1 lib)
    if(lib IN_LIST done OR NOT lib IN_LIST all)
      list(POP_BACK stack)
      continue()
    endif()
    if(lib IN_LIST entered)
      list(POP_BACK stack)
      list(APPEND done ${lib})
      list(PREPEND order ${lib})
      continue()
    endif()
    list(APPEND entered ${lib})
    get_property(deps GLOBAL PROPERTY TQ_DEPS_${lib})
    foreach(dep ${deps})
      if(NOT dep IN_LIST done)
        list(APPEND stack ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${order} PARENT_SCOPE)
endfunction()

# A program built like the executable:
#
#   tq_program(name SOURCES main.cpp LIBS os cmdline ...)
#
# Every component library it needs, directly or through another one, is
# linked whole, so that the parameters, log sources and catalogues that a
# component registers from static objects in its own files all reach the
# program, even those in files the program references nothing of.
function(tq_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TQ_WARNINGS})
  # Each library once, before those it needs: a library linked whole must
  # not appear twice on the line.
  tq_component_closure(components ${ARG_LIBS})
  target_link_libraries(${name} PRIVATE ${components})
  foreach(lib ${components})
    get_target_property(type ${lib} TYPE)
    if(type STREQUAL "STATIC_LIBRARY")
      set_property(TARGET ${name} PROPERTY LINK_LIBRARY_OVERRIDE_${lib} WHOLE_ARCHIVE)
    endif()
  endforeach()
endfunction()
