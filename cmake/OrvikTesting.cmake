# orvik_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
#
# One GoogleTest binary registered with CTest. Every test runs with HOME, the XDG_* folders and
# TMPDIR pointed at a fresh temporary folder (scripts/with-temp-home), never at the real ones.
# LABELS: "unit" (default; also run under the sanitizers), "e2e" (real windows under Xvfb).
function(orvik_test name)
  if(NOT ORVIK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;WRAPPER" ${ARGN})
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_WRAPPER)
    set(T_WRAPPER ${PROJECT_SOURCE_DIR}/scripts/with-temp-home)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    ORVIK_SOURCE_DIR="${PROJECT_SOURCE_DIR}" ORVIK_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${T_WRAPPER} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}" TIMEOUT 600)
endfunction()
