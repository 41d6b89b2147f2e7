# A Debian package through CPack: cmake --build build --target package writes
# planeview_VERSION_ARCH.deb into the build directory. The programs go to /usr/bin with the name prefix
# pv- (pv-strip, pv-rawtovis, pv-planeview), since a plain strip there would take the place of
# binutils' own; their pages, compressed, to /usr/share/man/man1. The dependencies are read from the
# built programs by dpkg-shlibdeps (package dpkg-dev).
set(PLANEVIEW_PACKAGE_PROGRAM_PREFIX pv-)
planeview_install_programs(bin share/man "${PLANEVIEW_PACKAGE_PROGRAM_PREFIX}" debian_package
                           EXCLUDE_FROM_ALL GZIP_PAGES)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME planeview)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "planeview developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for gray pictures from a video digitizer")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pv-strip turns a stream file from the digitizer into a raw image, pv-rawtovis turns a raw\n"
    "image back into a stream file, and pv-planeview shows raw images through an emulated\n"
    "three-plane video memory of 640 x 225 pixels in 8 levels: in a window, in the terminal, or\n"
    "saved as PNG snapshots.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only the package's own install rules, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL debian_package)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
