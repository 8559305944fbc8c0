# Shared build settings: warnings, sanitizers, ccache and the test helper.

find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VELTO_CCACHE}")
endif()

add_library(velto_options INTERFACE)
target_compile_options(velto_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(VELTO_SANITIZE)
  target_compile_options(velto_options INTERFACE -fsanitize=${VELTO_SANITIZE} -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined)
  target_link_options(velto_options INTERFACE -fsanitize=${VELTO_SANITIZE})
endif()

# velto_add_tests(<name> SOURCES ... LIBS ...)
# One test executable per library; every test suite becomes its own CTest test.
function(velto_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Every test suite runs in a process of its own, so start-up counts: a position-dependent test
  # executable needs none of the million relative relocations a PIE of this size makes the loader
  # apply at every start (about half of an empty run under the sanitizers).
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_options(${name} PRIVATE -no-pie)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velto_options GTest::gmock GTest::gtest_main)
  target_precompile_headers(${name} PRIVATE <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map>)
  # CTest runs each test suite in a process of its own (cmake/VeltoTestSuites.cmake), listing the
  # cases when the tests run so a rebuilt executable needs no new configure.
  string(REGEX REPLACE "^velto_|_tests$" "" prefix "${name}")
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
  file(GENERATE OUTPUT "${suites_file}" CONTENT
       "include(\"${CMAKE_SOURCE_DIR}/cmake/VeltoTestSuites.cmake\")\nvelto_add_suite_tests(\"$<TARGET_FILE:${name}>\" \"${prefix}\" \"${CMAKE_SOURCE_DIR}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${suites_file}")
endfunction()
