# The project's libraries: each a static library of one folder, its headers included by their folder
# from the source root (#include "machine/video_memory.h"), with the project's warnings. Used by the
# main build and by the web page's build, which takes the folders the page needs.
#
#   planeview_library(NAME SOURCES file... [PUBLIC lib...] [PRIVATE lib...])
#
# Static only: the libraries are parts of the programs, not installed on their own, so a shared build
# would install programs that need libraries that are never installed.
if(BUILD_SHARED_LIBS)
  message(FATAL_ERROR "BUILD_SHARED_LIBS=ON is not supported: planeview's libraries are parts of its "
                      "programs and are not installed; build with BUILD_SHARED_LIBS=OFF.")
endif()
get_filename_component(PLANEVIEW_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

if(NOT TARGET planeview_warnings)
  add_library(planeview_warnings INTERFACE)
  target_compile_options(planeview_warnings INTERFACE -Wall -Wextra -Wpedantic)
endif()

function(planeview_library name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;PUBLIC;PRIVATE")
  add_library(${name} STATIC ${arg_SOURCES})
  target_include_directories(${name} PUBLIC ${PLANEVIEW_SOURCE_ROOT})
  target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE} planeview_warnings)
endfunction()
