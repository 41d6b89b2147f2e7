# Where an install puts things, relative to the prefix: settled before the folders are configured,
# since the programs find their host modules from their own place (hosts/CMakeLists.txt).
#
# binutils has a program named strip (and a strip(1) page) in every shared bin directory, so the
# default install keeps the programs in a bin directory of the project's own, <prefix>/lib/planeview/bin,
# and the pages beside them in <prefix>/lib/planeview/man/man1 (cmake/install.cmake says more). The host
# modules go to <prefix>/lib/planeview/modules in every layout, the Debian package's too.
set(PLANEVIEW_INSTALL_BINDIR "lib/planeview/bin" CACHE STRING
    "Where the programs are installed, relative to the prefix")
set(PLANEVIEW_INSTALL_MANDIR "lib/planeview/man" CACHE STRING
    "The manual tree (man1 below it) for the pages, relative to the prefix")
set(PLANEVIEW_PROGRAM_PREFIX "" CACHE STRING
    "Put in front of every installed program's and page's name, e.g. pv-")
set(PLANEVIEW_INSTALL_MODULEDIR "lib/planeview/modules")
# The bin directory of the Debian package (cmake/package.cmake).
set(PLANEVIEW_PACKAGE_BINDIR "bin")
