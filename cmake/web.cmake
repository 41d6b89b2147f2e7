# The web page (web/): the render core built to WebAssembly with Debian's emscripten, and the page's
# files, into ${CMAKE_BINARY_DIR}/web, when emcmake is found. The page's browser tests (tests/web) need
# Playwright's driver, installed from web/package-lock.json into ${CMAKE_BINARY_DIR}/web-test.
# The sanitizer builds leave the page out: its core is the same code, tested in the plain build.
if(PLANEVIEW_SANITIZE OR PLANEVIEW_SANITIZE_THREAD)
  set(web_default OFF)
else()
  set(web_default ON)
endif()
option(PLANEVIEW_WEB "Build the web page when emcmake (Debian package emscripten) is found" ${web_default})

set(PLANEVIEW_WEB_SITE ${CMAKE_BINARY_DIR}/web)
set(PLANEVIEW_WEB_MODULES ${CMAKE_BINARY_DIR}/web-test/node_modules)
set(PLANEVIEW_WEB_BUILT OFF)
set(PLANEVIEW_WEB_DRIVER OFF)
if(PLANEVIEW_WEB)
  find_program(PLANEVIEW_EMCMAKE emcmake)
  find_program(PLANEVIEW_NPM npm)
  find_program(PLANEVIEW_NODE node)
endif()

if(PLANEVIEW_WEB AND PLANEVIEW_EMCMAKE)
  set(PLANEVIEW_WEB_BUILT ON)
  include(ExternalProject)
  # The page's build runs as one step of this build, with jobs of its own beside this build's.
  set(PLANEVIEW_WEB_JOBS 2 CACHE STRING "Parallel jobs of the web page's own build")
  # Debian's emcc runs its JavaScript tools with Node, which does not look in Debian's module folder.
  set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
  ExternalProject_Add(planeview_web
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/web
    BINARY_DIR ${CMAKE_BINARY_DIR}/web-build
    CONFIGURE_COMMAND ${web_env} ${PLANEVIEW_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                      -G Ninja -DPLANEVIEW_WEB_SITE=${PLANEVIEW_WEB_SITE}
    BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build <BINARY_DIR> --parallel ${PLANEVIEW_WEB_JOBS}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
endif()

if(PLANEVIEW_WEB_BUILT AND PLANEVIEW_NPM AND PLANEVIEW_NODE AND (planeview_build_tests OR planeview_build_benchmarks))
  set(PLANEVIEW_WEB_DRIVER ON)
  # The pinned driver, once per change of the lock file; the npm cache serves it again offline.
  set(web_test_dir ${CMAKE_BINARY_DIR}/web-test)
  set(web_modules_stamp ${web_test_dir}/npm-ci.stamp)
  file(MAKE_DIRECTORY ${web_test_dir})
  add_custom_command(OUTPUT ${web_modules_stamp}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/package.json
            ${PROJECT_SOURCE_DIR}/web/package-lock.json ${web_test_dir}
    COMMAND ${PLANEVIEW_NPM} ci --prefer-offline --no-audit --no-fund --loglevel=error
    COMMAND ${CMAKE_COMMAND} -E touch ${web_modules_stamp}
    WORKING_DIRECTORY ${web_test_dir}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/package.json ${PROJECT_SOURCE_DIR}/web/package-lock.json
    COMMENT "npm ci: the browser tests' pinned Playwright driver"
    VERBATIM)
  add_custom_target(planeview_web_test_modules ALL DEPENDS ${web_modules_stamp})
endif()
