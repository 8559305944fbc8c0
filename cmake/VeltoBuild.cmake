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
  # Of the undefined-behaviour checks, the null and alignment checks guard every pointer use: at
  # -O0 they take about a fifth of the sanitizer build's compile time and half its object size. A
  # null dereference is still reported, with its stack, by AddressSanitizer's fault handler, and
  # x86-64 loads unaligned data; the checks that guard money and counts (integer overflow, shifts,
  # bounds, conversions, enum and bool values, a missing return, a wrong dynamic type) stay.
  if(VELTO_SANITIZE MATCHES "undefined" AND VELTO_SANITIZE MATCHES "address")
    target_compile_options(velto_options INTERFACE -fno-sanitize=null,alignment)
  endif()
endif()

# LLVM's linker where it is installed (scripts/install-deps.sh installs it): the sanitizer build's
# test programs are several hundred megabytes each, which GNU ld links in more than twice its time.
find_program(VELTO_LLD ld.lld)
if(VELTO_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=lld)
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
  string(REGEX REPLACE "^velto_|_tests$" "" prefix "${name}")
  velto_suite_tests(${name} ${prefix})
endfunction()

# velto_suite_tests(<target> <prefix> [PER_CASE <regex>] [ENVIRONMENT <var=value>...])
# CTest runs each GoogleTest suite of the target in a process of its own, named <prefix>.<suite>
# (cmake/VeltoTestSuites.cmake), listing the cases when the tests run so a rebuilt executable needs
# no new configure; the suites matching PER_CASE run a process per case.
function(velto_suite_tests target prefix)
  cmake_parse_arguments(ARG "" "PER_CASE" "ENVIRONMENT" ${ARGN})
  set(extra "")
  if(ARG_PER_CASE)
    string(APPEND extra " PER_CASE \"${ARG_PER_CASE}\"")
  endif()
  if(ARG_ENVIRONMENT)
    string(APPEND extra " ENVIRONMENT")
    foreach(pair IN LISTS ARG_ENVIRONMENT)
      string(APPEND extra " \"${pair}\"")
    endforeach()
  endif()
  set(suites_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake")
  file(GENERATE OUTPUT "${suites_file}" CONTENT
       "include(\"${CMAKE_SOURCE_DIR}/cmake/VeltoTestSuites.cmake\")\nvelto_add_suite_tests(\"$<TARGET_FILE:${target}>\" \"${prefix}\" \"${CMAKE_SOURCE_DIR}\"${extra})\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${suites_file}")
endfunction()
