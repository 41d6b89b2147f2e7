# Writes the page's service worker: WORKER (web/worker/service-worker.js) under a first line that names
# the build and its files. The version is a hash of every file's name and bytes, so that any change of
# the page makes a new worker, which replaces the old offline copy.
#   cmake -DSITE=DIR -DFILES=a,b,... -DWORKER=FILE -P page_build.cmake
# FILES: the site's files, relative to SITE, that the worker keeps.
foreach(variable SITE FILES WORKER)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "page_build.cmake needs -D${variable}=...")
  endif()
endforeach()

string(REPLACE "," ";" files "${FILES}")
list(SORT files)
set(digests "")
set(quoted "\"./\"")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND digests "${file} ${digest}\n")
  string(APPEND quoted ", \"${file}\"")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 version)

file(READ ${WORKER} body)
set(worker "// Written by the build: this build's version and the files kept for it (\"./\" is the start URL).\n")
string(APPEND worker "const pageBuild = { version: \"${version}\", files: [${quoted}] };\n${body}")
file(WRITE ${SITE}/service-worker.js "${worker}")
