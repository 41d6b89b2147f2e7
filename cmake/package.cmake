# A Debian package through CPack: cmake --build build --target package writes
# planeview_VERSION_ARCH.deb into the build directory. The programs go to /usr/bin with the name prefix
# pv- (pv-strip, pv-rawtovis, pv-planeview), since a plain strip there would take the place of
# binutils' own; stripped, as Debian ships programs; their pages, compressed, to /usr/share/man/man1;
# their bash completions to /usr/share/bash-completion/completions under the same names; planeview's
# host modules to /usr/lib/planeview/modules. The dependencies are read from the built programs and
# modules by dpkg-shlibdeps (package dpkg-dev). Beside them:
# the licence as a machine-readable copyright file, the changelog, and the desktop files of desktop/
# (the media type of stream files, their thumbnailer, the menu entry with its icon and its AppStream
# metadata).
set(PLANEVIEW_PACKAGE_PROGRAM_PREFIX pv-)
planeview_install_programs("${PLANEVIEW_PACKAGE_BINDIR}" share/man "${PLANEVIEW_PACKAGE_PROGRAM_PREFIX}" debian_package
                           EXCLUDE_FROM_ALL GZIP_PAGES STRIP)

# Whoever builds a package to hand out names themselves here; the default is the project's own.
set(PLANEVIEW_MAINTAINER "planeview developers <planeview@example.org>" CACHE STRING
    "The Debian package's Maintainer: a name and an address in angle brackets")
if(NOT PLANEVIEW_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "PLANEVIEW_MAINTAINER must be a name and an address, as in "
                      "'Jo Doe <jo@example.org>'; it is '${PLANEVIEW_MAINTAINER}'")
endif()

# The changelog's newest entry and the AppStream release are this version, so that neither is
# forgotten when the version moves.
set(package_sources "${PROJECT_SOURCE_DIR}/packaging")
set(desktop_sources "${PROJECT_SOURCE_DIR}/desktop")
set(metainfo_name org.example.planeview.metainfo.xml)
file(STRINGS "${package_sources}/changelog" changelog_top LIMIT_COUNT 1)
if(NOT changelog_top MATCHES "^planeview \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins with '${changelog_top}': its newest entry must be "
                      "for version ${PROJECT_VERSION}")
endif()
file(STRINGS "${desktop_sources}/${metainfo_name}" metainfo_release REGEX "<release " LIMIT_COUNT 1)
if(NOT metainfo_release MATCHES "version=\"${PROJECT_VERSION}\"")
  message(FATAL_ERROR "desktop/${metainfo_name}: the newest release must be version ${PROJECT_VERSION}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
             "${package_sources}/changelog" "${desktop_sources}/${metainfo_name}" "${PROJECT_SOURCE_DIR}/LICENSE")

# debian/copyright in the machine-readable format, its licence text the LICENSE file's (Debian calls
# this licence Expat): every line indented by one space, an empty line as " .".
set(package_out "${PROJECT_BINARY_DIR}/packaging")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" licence)
string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence "${licence}")
file(WRITE "${package_out}/copyright"
  "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
  "Upstream-Name: planeview\n"
  "\n"
  "Files: *\n"
  "Copyright: 2026 the planeview developers\n"
  "License: Expat\n"
  " ${licence}\n")
add_custom_command(OUTPUT "${package_out}/changelog.gz"
                   COMMAND "${PLANEVIEW_GZIP}" -9n -c "${package_sources}/changelog" > "${package_out}/changelog.gz"
                   DEPENDS "${package_sources}/changelog" VERBATIM)
add_custom_target(planeview_package_files ALL DEPENDS "${package_out}/changelog.gz")

set(doc share/doc/planeview)
install(FILES "${package_out}/copyright" "${package_out}/changelog.gz" DESTINATION ${doc}
        COMPONENT debian_package EXCLUDE_FROM_ALL)
install(FILES "${desktop_sources}/planeview.xml" DESTINATION share/mime/packages
        COMPONENT debian_package EXCLUDE_FROM_ALL)
install(FILES "${desktop_sources}/planeview.thumbnailer" DESTINATION share/thumbnailers
        COMPONENT debian_package EXCLUDE_FROM_ALL)
install(FILES "${desktop_sources}/org.example.planeview.desktop" DESTINATION share/applications
        COMPONENT debian_package EXCLUDE_FROM_ALL)
install(FILES "${desktop_sources}/org.example.planeview.svg" DESTINATION share/icons/hicolor/scalable/apps
        COMPONENT debian_package EXCLUDE_FROM_ALL)
install(FILES "${desktop_sources}/${metainfo_name}" DESTINATION share/metainfo
        COMPONENT debian_package EXCLUDE_FROM_ALL)
# Bash completions for the installed names (pv-strip, ...): whatever the build leaves in this folder is
# installed as it is; nothing when it is missing or empty. The one script of completions/, under each
# program's installed name (it registers all three names its own file name gives).
set(PLANEVIEW_PACKAGE_COMPLETIONS "${PROJECT_BINARY_DIR}/completions/debian_package")
foreach(program strip rawtovis planeview)
  configure_file("${PROJECT_SOURCE_DIR}/completions/planeview.bash"
                 "${PLANEVIEW_PACKAGE_COMPLETIONS}/${PLANEVIEW_PACKAGE_PROGRAM_PREFIX}${program}" COPYONLY)
endforeach()
install(DIRECTORY "${PLANEVIEW_PACKAGE_COMPLETIONS}/" DESTINATION share/bash-completion/completions
        COMPONENT debian_package EXCLUDE_FROM_ALL OPTIONAL)

# The gdk-pixbuf loader of stream files, where the build has it, into gdk-pixbuf's folder of loaders; the
# trigger of Debian's libgdk-pixbuf on that folder registers it in the loaders' cache. Only gdk-pixbuf
# loads it, into a process that has gdk-pixbuf's libraries already; the package's own programs never
# do. So, as for the Qt plugin below, its libraries are kept out of Depends, and Enhances names
# gdk-pixbuf.
if(TARGET planeview_gdk_pixbuf_loader)
  install(TARGETS planeview_gdk_pixbuf_loader LIBRARY DESTINATION "${PLANEVIEW_GDK_PIXBUF_MODULEDIR}"
          COMPONENT debian_package EXCLUDE_FROM_ALL)
  planeview_install_stripped("${PLANEVIEW_GDK_PIXBUF_MODULEDIR}/$<TARGET_FILE_NAME:planeview_gdk_pixbuf_loader>"
                             debian_package EXCLUDE_FROM_ALL)
  list(APPEND PLANEVIEW_PACKAGE_LOADER_DIRS "usr/${PLANEVIEW_GDK_PIXBUF_MODULEDIR}")
  list(APPEND package_enhances libgdk-pixbuf-2.0-0)
endif()
# The Qt image plugin (loaders/qt/), in Qt 5's imageformats folder. Only a Qt program loads it, and
# that program has the Qt libraries loaded already; the package's own programs never load Qt. So the
# plugin's libraries, as the gdk-pixbuf loader's, are kept out of Depends (dpkg-shlibdeps runs without
# them: the wrapper below takes CPack's dpkg-shlibdeps' place), and Enhances names the package of Qt's
# image reading, which it adds a format to.
if(TARGET planeview_qt_plugin)
  install(TARGETS planeview_qt_plugin LIBRARY DESTINATION "${PLANEVIEW_INSTALL_QT_PLUGINDIR}"
          COMPONENT debian_package EXCLUDE_FROM_ALL)
  planeview_install_stripped("${PLANEVIEW_INSTALL_QT_PLUGINDIR}/$<TARGET_FILE_NAME:planeview_qt_plugin>"
                             debian_package EXCLUDE_FROM_ALL)
  list(APPEND PLANEVIEW_PACKAGE_LOADER_DIRS "usr/${PLANEVIEW_INSTALL_QT_PLUGINDIR}")
  list(APPEND package_enhances libqt5gui5)
endif()
if(package_enhances)
  string(REPLACE ";" ", " CPACK_DEBIAN_PACKAGE_ENHANCES "${package_enhances}")
endif()
if(PLANEVIEW_PACKAGE_LOADER_DIRS)
  string(REPLACE ";" " " loader_dirs "${PLANEVIEW_PACKAGE_LOADER_DIRS}")
  configure_file("${PROJECT_SOURCE_DIR}/cmake/shlibdeps_without_loaders.sh.in"
                 "${package_out}/shlibdeps_without_loaders.sh" @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE
                 OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  # Read by cpack before it packages: CPack looks for dpkg-shlibdeps only where none is set.
  file(WRITE "${package_out}/cpack_project.cmake"
       "set(SHLIBDEPS_EXECUTABLE \"${package_out}/shlibdeps_without_loaders.sh\" CACHE FILEPATH \"\" FORCE)\n")
  set(CPACK_PROJECT_CONFIG_FILE "${package_out}/cpack_project.cmake")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME planeview)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PLANEVIEW_MAINTAINER}")
set(CPACK_PACKAGE_CONTACT "${PLANEVIEW_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tools for gray pictures from a video digitizer")
# Lines of at most 79 columns, as Debian's tools show them.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "pv-strip turns a stream file from the digitizer into a raw image, pv-rawtovis\n"
    "turns a raw image back into a stream file, and pv-planeview shows pictures\n"
    "through an emulated Z-100 three-plane video memory of 640 x 225 pixels in 8\n"
    "levels: in a window, in the terminal, or saved as PNG snapshots. File managers\n"
    "get a type, thumbnails and an open-with entry for stream files.")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Only the package's own install rules, in one package.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL debian_package)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
include(CPack)
