# Objective-C and Objective-C++ on Debian's GNUstep (GCC runtime).
#
# The .mm files (Objective-C++) are compiled by the C++ compiler and the .m
# files (only the small exception shims) by the C compiler, with the flags
# gnustep-config gives, less those the build sets itself (dependency files,
# "-I.", optimisation and debug levels). GNUstep's headers are system
# headers, so that -Werror applies to our code only.
#
# GNUstep::base is the Foundation library (gnustep-base and the runtime),
# GNUstep::gui AppKit (gnustep-gui; its X11 back-end loads at run time).

set(CMAKE_OBJC_COMPILER ${CMAKE_C_COMPILER})
set(CMAKE_OBJCXX_COMPILER ${CMAKE_CXX_COMPILER})
enable_language(OBJC)
enable_language(OBJCXX)
set(CMAKE_OBJCXX_STANDARD 17)
set(CMAKE_OBJCXX_STANDARD_REQUIRED ON)
set(CMAKE_OBJCXX_EXTENSIONS OFF)
set(CMAKE_OBJCXX_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
set(CMAKE_OBJC_FLAGS_DEBUG "${CMAKE_CXX_FLAGS_DEBUG}")
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_OBJC_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
  set(CMAKE_OBJCXX_COMPILER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

find_program(TQ_GNUSTEP_CONFIG gnustep-config REQUIRED)
execute_process(COMMAND ${TQ_GNUSTEP_CONFIG} --objc-flags
                OUTPUT_VARIABLE tq_gnustep_flags OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(tq_gnustep_flags UNIX_COMMAND "${tq_gnustep_flags}")
set(tq_objc_flags "")
set(tq_objc_includes "")
foreach(flag ${tq_gnustep_flags})
  if(flag MATCHES "^-(MMD|MP|I\\.|O[0-9s]?|g[0-9]?)$")
    continue()
  elseif(flag MATCHES "^-I(.+)$")
    # Only folders that exist: the per-user ones usually do not.
    if(IS_DIRECTORY "${CMAKE_MATCH_1}")
      list(APPEND tq_objc_includes "${CMAKE_MATCH_1}")
    endif()
  else()
    list(APPEND tq_objc_flags ${flag})
  endif()
endforeach()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Without it g++ constructs and destroys no C++ instance variable.
  set(tq_objcxx_only -fobjc-call-cxx-cdtors)
else()
  # clang (the fuzz tree) calls them always. It is told the runtime GNUstep
  # was built on, and where GCC keeps that runtime's headers (objc/objc.h).
  execute_process(COMMAND gcc -print-file-name=include OUTPUT_VARIABLE tq_gcc_include
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  list(APPEND tq_objc_flags -fobjc-runtime=gcc -idirafter ${tq_gcc_include})
  # nil as nullptr, as Apple's headers have it (platform/gnustep/ObjCxxNil.h).
  set(tq_objcxx_only -include ${CMAKE_SOURCE_DIR}/platform/gnustep/ObjCxxNil.h)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:OBJC,OBJCXX>:${tq_objc_flags}>"
                    "$<$<COMPILE_LANGUAGE:OBJCXX>:${tq_objcxx_only}>")

execute_process(COMMAND ${TQ_GNUSTEP_CONFIG} --base-libs
                OUTPUT_VARIABLE tq_gnustep_libs OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(tq_gnustep_libs UNIX_COMMAND "${tq_gnustep_libs}")
add_library(GNUstep::base INTERFACE IMPORTED)
set_target_properties(GNUstep::base PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES
                      "${tq_objc_includes}" INTERFACE_INCLUDE_DIRECTORIES "${tq_objc_includes}")
set(tq_gnustep_link "")
foreach(flag ${tq_gnustep_libs})
  if(flag MATCHES "^-l(.+)$")
    list(APPEND tq_gnustep_link ${CMAKE_MATCH_1})
  endif()
endforeach()
target_link_libraries(GNUstep::base INTERFACE ${tq_gnustep_link} pthread)

execute_process(COMMAND ${TQ_GNUSTEP_CONFIG} --gui-libs
                OUTPUT_VARIABLE tq_gnustep_gui_libs OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(tq_gnustep_gui_libs UNIX_COMMAND "${tq_gnustep_gui_libs}")
add_library(GNUstep::gui INTERFACE IMPORTED)
set(tq_gnustep_gui_link "")
foreach(flag ${tq_gnustep_gui_libs})
  if(flag MATCHES "^-l(.+)$" AND NOT CMAKE_MATCH_1 IN_LIST tq_gnustep_link)
    list(APPEND tq_gnustep_gui_link ${CMAKE_MATCH_1})
  endif()
endforeach()
target_link_libraries(GNUstep::gui INTERFACE ${tq_gnustep_gui_link} GNUstep::base)
