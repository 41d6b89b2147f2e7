# libFuzzer targets in fuzz/, for clang only. Every target of the project is then built with the
# fuzzer's coverage instrumentation and AddressSanitizer and UndefinedBehaviorSanitizer; only the fuzz
# targets link the fuzzer's main.
option(PLANEVIEW_FUZZ "Build the libFuzzer targets in fuzz/ (clang only)" OFF)

if(PLANEVIEW_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "PLANEVIEW_FUZZ needs clang (libFuzzer); configure with CMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
