# cmake --install: the three programs, their manual pages, their bash completions and planeview's host
# modules.
#
# binutils has a program named strip (and a strip(1) page) in every shared bin directory, so the
# default install keeps the programs in a bin directory of the project's own, <prefix>/lib/planeview/bin,
# and the pages beside them in <prefix>/lib/planeview/man/man1, where they shadow nothing; with that bin
# directory in PATH, man(1) finds the pages there too. To install into a shared
# directory instead, give the programs a name prefix in autoconf's manner:
#   -DPLANEVIEW_INSTALL_BINDIR=bin -DPLANEVIEW_INSTALL_MANDIR=share/man -DPLANEVIEW_PROGRAM_PREFIX=pv-
# which installs bin/pv-strip, bin/pv-rawtovis, bin/pv-planeview and pv-strip.1 and so on.
include(GNUInstallDirs)

# PLANEVIEW_INSTALL_BINDIR, PLANEVIEW_INSTALL_MANDIR and PLANEVIEW_PROGRAM_PREFIX are set in
# cmake/install_layout.cmake, before the folders; planeview's host modules go to
# <prefix>/${PLANEVIEW_INSTALL_MODULEDIR} in every layout.
# bash-completion finds a command's completion by the command's name in share/bash-completion/completions
# (of ~/.local, /usr/local or /usr). Without a prefix that name would be strip, and binutils' strip would
# get ours: the default layout keeps them beside the programs, to be sourced by hand.
set(PLANEVIEW_INSTALL_COMPLETIONSDIR "" CACHE STRING
    "Where the bash completions are installed, relative to the prefix (empty: by the name prefix)")
set(planeview_completions_dir "${PLANEVIEW_INSTALL_COMPLETIONSDIR}")
if(planeview_completions_dir STREQUAL "" AND PLANEVIEW_PROGRAM_PREFIX STREQUAL "")
  set(planeview_completions_dir "lib/planeview/bash-completion/completions")
elseif(planeview_completions_dir STREQUAL "")
  set(planeview_completions_dir "${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions")
endif()

# A strip of ours in the shared bin directory would be found before the toolchain's or replace it.
if(PLANEVIEW_PROGRAM_PREFIX STREQUAL "" AND
   (PLANEVIEW_INSTALL_BINDIR STREQUAL CMAKE_INSTALL_BINDIR OR PLANEVIEW_INSTALL_BINDIR MATCHES "^(/usr(/local)?/)?bin/?$"))
  message(FATAL_ERROR "Installing strip into ${PLANEVIEW_INSTALL_BINDIR} would shadow the toolchain's strip: "
                      "set PLANEVIEW_PROGRAM_PREFIX (e.g. pv-) or keep the default PLANEVIEW_INSTALL_BINDIR")
endif()

# planeview_install_programs(BINDIR MANDIR PREFIX COMPONENT [EXCLUDE_FROM_ALL] [GZIP_PAGES] [STRIP]
#                            [COMPLETIONSDIR DIR]): install rules for the programs as PREFIX<name> in
# BINDIR, their pages as PREFIX<name>.1 in MANDIR/man1 and, with COMPLETIONSDIR, their bash completion as
# PREFIX<name> in DIR (one script under each name, which registers all three names its own file name
# gives). With a prefix the pages say the installed names (cmake/installed_names.awk, run at install
# time, so that the page installed is the current one). For Debian: GZIP_PAGES compresses the pages, and
# STRIP strips the installed programs with the toolchain's strip (CMAKE_STRIP, a full path: never ours)
# as Debian's packages are stripped, symbols and comment sections out.
# Strips the installed file at path (below the install prefix) as binutils' strip does for a package:
# no symbols, comments or notes the program does not need.
function(planeview_install_stripped path component)
  install(CODE "
    set(installed \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${path}\")
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                            --strip-unneeded \"\${installed}\" RESULT_VARIABLE status)
    if(NOT status STREQUAL \"0\")
      message(FATAL_ERROR \"cannot strip \${installed}: \${status}\")
    endif()" COMPONENT ${component} ${ARGN})
endfunction()

function(planeview_install_programs bindir mandir prefix component)
  cmake_parse_arguments(PARSE_ARGV 4 arg "EXCLUDE_FROM_ALL;GZIP_PAGES;STRIP" "COMPLETIONSDIR" "")
  set(exclude "")
  if(arg_EXCLUDE_FROM_ALL)
    set(exclude EXCLUDE_FROM_ALL)
  endif()
  set(programs strip rawtovis planeview)
  string(REPLACE ";" " " program_words "${programs}")
  # Those whose usage, messages and --version say the name they were run under: all of them.
  set(self_named "strip rawtovis planeview")
  foreach(program ${programs})
    install(PROGRAMS "$<TARGET_FILE:${program}>" DESTINATION "${bindir}" RENAME "${prefix}${program}"
            COMPONENT ${component} ${exclude})
    if(arg_STRIP)
      planeview_install_stripped("${bindir}/${prefix}${program}" ${component} ${exclude})
    endif()
    if(arg_COMPLETIONSDIR)
      install(FILES "${PROJECT_SOURCE_DIR}/completions/planeview.bash" DESTINATION "${arg_COMPLETIONSDIR}"
              RENAME "${prefix}${program}" COMPONENT ${component} ${exclude})
    endif()
    set(page "${PROJECT_SOURCE_DIR}/man/${program}.1")
    if(prefix STREQUAL "" AND NOT arg_GZIP_PAGES)
      install(FILES "${page}" DESTINATION "${mandir}/man1" COMPONENT ${component} ${exclude})
      continue()
    endif()
    # Written under a name of its own, then renamed, so that installs running at once never read a
    # page half written.
    set(out "${PROJECT_BINARY_DIR}/man/${component}/${prefix}${program}.1")
    set(filter cat)
    if(arg_GZIP_PAGES)
      set(filter "${PLANEVIEW_GZIP}" -9n)
      string(APPEND out ".gz")
    endif()
    install(CODE "
      file(MAKE_DIRECTORY \"${PROJECT_BINARY_DIR}/man/${component}\")
      string(RANDOM LENGTH 12 tag)
      execute_process(
        COMMAND \"${PLANEVIEW_AWK}\" -v \"prefix=${prefix}\" -v \"programs=${program_words}\" -v \"self_named=${self_named}\"
                -f \"${PROJECT_SOURCE_DIR}/cmake/installed_names.awk\" \"${page}\"
        COMMAND ${filter}
        OUTPUT_FILE \"${out}.\${tag}\" RESULTS_VARIABLE status)
      if(NOT status STREQUAL \"0;0\")
        message(FATAL_ERROR \"cannot write ${out}: \${status}\")
      endif()
      file(RENAME \"${out}.\${tag}\" \"${out}\")" COMPONENT ${component} ${exclude})
    install(FILES "${out}" DESTINATION "${mandir}/man1" COMPONENT ${component} ${exclude})
  endforeach()
  # The host modules of this build, where planeview looks for them from whichever bin directory.
  get_property(modules GLOBAL PROPERTY PLANEVIEW_HOST_MODULES)
  foreach(module ${modules})
    install(TARGETS ${module} LIBRARY DESTINATION "${PLANEVIEW_INSTALL_MODULEDIR}" COMPONENT ${component} ${exclude})
    if(arg_STRIP)
      planeview_install_stripped("${PLANEVIEW_INSTALL_MODULEDIR}/$<TARGET_FILE_NAME:${module}>" ${component} ${exclude})
    endif()
  endforeach()
endfunction()

find_program(PLANEVIEW_AWK NAMES awk REQUIRED)
find_program(PLANEVIEW_GZIP NAMES gzip REQUIRED)
planeview_install_programs("${PLANEVIEW_INSTALL_BINDIR}" "${PLANEVIEW_INSTALL_MANDIR}" "${PLANEVIEW_PROGRAM_PREFIX}"
                           programs COMPLETIONSDIR "${planeview_completions_dir}")
