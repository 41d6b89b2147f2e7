# cmake --install: the three programs and their manual pages.
#
# binutils has a program named strip (and a strip(1) page) in every shared bin directory, so the
# default install keeps the programs in a bin directory of the project's own, <prefix>/lib/planeview/bin,
# and the pages beside them in <prefix>/lib/planeview/man/man1, where they shadow nothing; with that bin
# directory in PATH, man(1) finds the pages there too. To install into a shared
# directory instead, give the programs a name prefix in autoconf's manner:
#   -DPLANEVIEW_INSTALL_BINDIR=bin -DPLANEVIEW_INSTALL_MANDIR=share/man -DPLANEVIEW_PROGRAM_PREFIX=pv-
# which installs bin/pv-strip, bin/pv-rawtovis, bin/pv-planeview and pv-strip.1 and so on.
include(GNUInstallDirs)

set(PLANEVIEW_INSTALL_BINDIR "lib/planeview/bin" CACHE STRING
    "Where the programs are installed, relative to the prefix")
set(PLANEVIEW_INSTALL_MANDIR "lib/planeview/man" CACHE STRING
    "The manual tree (man1 below it) for the pages, relative to the prefix")
set(PLANEVIEW_PROGRAM_PREFIX "" CACHE STRING
    "Put in front of every installed program's and page's name, e.g. pv-")

# A strip of ours in the shared bin directory would be found before the toolchain's or replace it.
if(PLANEVIEW_PROGRAM_PREFIX STREQUAL "" AND
   (PLANEVIEW_INSTALL_BINDIR STREQUAL CMAKE_INSTALL_BINDIR OR PLANEVIEW_INSTALL_BINDIR MATCHES "^(/usr(/local)?/)?bin/?$"))
  message(FATAL_ERROR "Installing strip into ${PLANEVIEW_INSTALL_BINDIR} would shadow the toolchain's strip: "
                      "set PLANEVIEW_PROGRAM_PREFIX (e.g. pv-) or keep the default PLANEVIEW_INSTALL_BINDIR")
endif()

foreach(program strip rawtovis planeview)
  if(TARGET ${program})
    install(PROGRAMS "$<TARGET_FILE:${program}>" DESTINATION "${PLANEVIEW_INSTALL_BINDIR}"
            RENAME "${PLANEVIEW_PROGRAM_PREFIX}${program}" COMPONENT programs)
    install(FILES "${PROJECT_SOURCE_DIR}/man/${program}.1" DESTINATION "${PLANEVIEW_INSTALL_MANDIR}/man1"
            RENAME "${PLANEVIEW_PROGRAM_PREFIX}${program}.1" COMPONENT programs)
  endif()
endforeach()
