# The fuzz build: every library instrumented for libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, and nothing but the libraries and the fuzz targets built.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ORVIK_FUZZ needs clang (scripts/fuzz configures it with clang++-16)")
endif()
set(ORVIK_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(ORVIK_BUILD_BENCH OFF CACHE BOOL "" FORCE)
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# libstdc++ 12 offers <expected> only where __cpp_concepts says C++20 concepts in full; clang 16
# has what <expected> uses (conditionally trivial special members) but still reports 201907.
add_compile_options(-Wno-builtin-macro-redefined -U__cpp_concepts -D__cpp_concepts=202002L)
