# One helper declares every component library, so that each folder's
# CMakeLists.txt reads the same:
#
#   tq_library(plat DEPS mach SYSTEM_LIBS pthread)
#
# Sources are the folder's *.cpp and unix/*.cpp (mac/ is not built here);
# every Name_test.cpp beside them becomes its own test program
# <lib>_Name_test, registered with CTest test by test.

set(TQ_WARNINGS -Wall -Wextra -Werror)
set(TQ_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

# Source paths in __FILE__ are relative to the tree root
# ("tqcore/base/plat/Exception.cpp"), as the assertion texts expect.
add_compile_options(-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=)
add_link_options(-rdynamic)
if(TQ_SANITIZE)
  add_compile_options(${TQ_SANITIZE_FLAGS})
  add_link_options(${TQ_SANITIZE_FLAGS})
endif()

set_property(GLOBAL PROPERTY TQ_ALL_LIBS "")

function(tq_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;SYSTEM_LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c
       ${CMAKE_CURRENT_SOURCE_DIR}/unix/*.cpp)
  file(GLOB tests CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp ${CMAKE_CURRENT_SOURCE_DIR}/unix/*_test.cpp)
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
  set_property(GLOBAL APPEND PROPERTY TQ_ALL_LIBS ${name})

  if(TQ_TESTS)
    foreach(test ${tests})
      get_filename_component(base ${test} NAME_WE)
      set(exe ${name}_${base})
      add_executable(${exe} ${test})
      target_compile_options(${exe} PRIVATE ${TQ_WARNINGS})
      target_link_libraries(${exe} PRIVATE ${name} ${ARG_TEST_LIBS} testsupport)
      gtest_discover_tests(${exe} DISCOVERY_MODE PRE_TEST
                           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
                           PROPERTIES TIMEOUT 120)
    endforeach()
  endif()
endfunction()
