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
  if("e2e" IN_LIST T_LABELS)
    # A real window costs a web process and a display server of its own: counted as two of
    # ctest's slots, so a loaded machine does not starve the windows of their time limits.
    set_tests_properties(${name} PROPERTIES PROCESSORS 2)
  endif()
endfunction()

# orvik_e2e_test(<name> SOURCES <files...> [LIBS <targets...>])
#
# A run of the real program built for the local test service (tests/shell_e2e/shell_run.h) on a
# virtual display. The program is built for one fixed port, so these tests never run side by
# side. ORVIK_E2E_PAGES is the folder's pages/, ORVIK_E2E_OUTPUT its output folder.
function(orvik_e2e_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  orvik_test(${name}
    SOURCES ${T_SOURCES}
    LIBS orvik_shell_e2e_support ${T_LIBS}
    LABELS e2e
    WRAPPER ${PROJECT_SOURCE_DIR}/scripts/with-display)
  if(NOT TARGET ${name})
    return()
  endif()
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK orvik_e2e_service)
  target_compile_definitions(${name} PRIVATE
    ORVIK_E2E_PAGES="${CMAKE_CURRENT_SOURCE_DIR}/pages"
    ORVIK_E2E_OUTPUT="${CMAKE_CURRENT_BINARY_DIR}/output")
endfunction()

# orvik_add_subfolders(): adds every folder directly under the current source folder that has a
# CMakeLists.txt, so a new test or benchmark folder registers itself.
function(orvik_add_subfolders)
  file(GLOB entries LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(dir ${entries})
    if(EXISTS ${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()
