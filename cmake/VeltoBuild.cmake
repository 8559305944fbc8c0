# Shared build settings: warnings, sanitizers, ccache and the test helper.

find_program(VELTO_CCACHE ccache)
if(VELTO_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${VELTO_CCACHE}")
endif()

add_library(velto_options INTERFACE)
target_compile_options(velto_options INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(VELTO_SANITIZE)
  # The code under test is instrumented; the tests' own sources (a test program marked with
  # velto_test_program) are not: they are linked with the sanitizers' run time, so every call into
  # the libraries they test, and every allocation, is still checked, but the test cases' macro
  # expansions, about half the sanitizer build's compile time of a test file, are compiled plain.
  set(velto_instrumented "$<NOT:$<BOOL:$<TARGET_PROPERTY:VELTO_TEST_PROGRAM>>>")
  target_compile_options(velto_options INTERFACE
                         "$<${velto_instrumented}:-fsanitize=${VELTO_SANITIZE};-fno-sanitize-recover=undefined>"
                         -fno-omit-frame-pointer)
  target_link_options(velto_options INTERFACE -fsanitize=${VELTO_SANITIZE})
  # Of the undefined-behaviour checks, the null and alignment checks guard every pointer use: at
  # -O0 they take about a fifth of the sanitizer build's compile time and half its object size. A
  # null dereference is still reported, with its stack, by AddressSanitizer's fault handler, and
  # x86-64 loads unaligned data; the checks that guard money and counts (integer overflow, shifts,
  # bounds, conversions, enum and bool values, a missing return, a wrong dynamic type) stay.
  if(VELTO_SANITIZE MATCHES "undefined" AND VELTO_SANITIZE MATCHES "address")
    target_compile_options(velto_options INTERFACE "$<${velto_instrumented}:-fno-sanitize=null,alignment>")
  endif()
endif()

# GCC collects its own heap once it has grown past ggc-min-heapsize (128 MB on any machine of a
# gigabyte or more): a sanitizer build's batch, which holds 600 MB to 950 MB, was collected again
# and again. Started at 256 MB, a batch's compile takes about 3.6 % less processor time (eight of
# the largest batches, alternated on one core: 64.1 s to 61.8 s; a whole build's compiles 1,146 s
# to 1,105 s) and the largest compile of the tree stays under a gigabyte (970 MiB to 982 MiB, the
# stand-in's test file); at 512 MB the largest batch passes it (1,120 MiB).
if(VELTO_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(--param=ggc-min-heapsize=262144)
endif()

# Debug information of what is not the product: in an optimised build with debug information
# (RelWithDebInfo: the run and release presets) the tests, their support and the development tools
# carry line tables only (-g1), enough for a backtrace with files and lines, at about three quarters
# of the memory and time that full debug information takes to compile; the product's code keeps it
# whole. A test program (velto_test_program) gets it through velto_options; a directory of such code
# asks for it with velto_line_tables() before it makes its targets.
target_compile_options(velto_options INTERFACE
                       "$<$<AND:$<CONFIG:RelWithDebInfo>,$<BOOL:$<TARGET_PROPERTY:VELTO_TEST_PROGRAM>>>:-g1>")
macro(velto_line_tables)
  string(REGEX REPLACE "(^| )-g( |$)" "\\1-g1\\2" CMAKE_CXX_FLAGS_RELWITHDEBINFO "${CMAKE_CXX_FLAGS_RELWITHDEBINFO}")
endmacro()

# Qt's meta-object code (every target's moc output, built as its mocs_compilation.cpp) is Qt's own
# generated glue, like the QML type registrations (ui/core_bridge/CMakeLists.txt): under
# AddressSanitizer it builds unsanitized, about a third less time; the functions of ours it calls
# keep their instrumentation. Set once every directory has made its targets.
function(velto_plain_mocs_in dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    # A target of code under test with a precompiled header keeps its mocs instrumented: the
    # header, built with the sanitizers, would not serve them otherwise.
    # A target that shares another's header (velto_share_pch) builds its mocs plain and without it.
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    get_target_property(shared_pch ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(test_program ${target} VELTO_TEST_PROGRAM)
    if(NOT automoc OR (pch AND NOT test_program))
      continue()
    endif()
    get_target_property(autogen ${target} AUTOGEN_BUILD_DIR)
    if(NOT autogen)
      get_target_property(binary ${target} BINARY_DIR)
      set(autogen ${binary}/${target}_autogen)
    endif()
    set_source_files_properties(${autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                PROPERTIES COMPILE_OPTIONS "-fno-sanitize=all")
    if(shared_pch AND NOT test_program)
      set_source_files_properties(${autogen}/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
  get_property(subdirectories DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirectories)
    velto_plain_mocs_in(${sub})
  endforeach()
endfunction()
if(VELTO_SANITIZE MATCHES "address")
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velto_plain_mocs_in ${CMAKE_SOURCE_DIR})
endif()

# Precompiled headers shared between targets. With unity batches (the ci, tsan and ui-release
# presets) a precompiled header hides no missing include that the batch would not hide already, so
# there the targets of one family with the same compile options share one: the header is built once,
# not once a target, and each batch loads it instead of parsing the standard library's, Qt's or the
# core's common headers again. A plain configure (unity batches off) builds every file without the
# shared headers, so each still has to include what it uses. GCC takes a precompiled header only
# when the options it was built with match (-Winvalid-pch says when not): a family is the targets
# compiled alike (instrumented or not, position-independent or not).
if(CMAKE_UNITY_BUILD AND NOT CMAKE_DISABLE_PRECOMPILE_HEADERS)
  set(VELTO_SHARED_PCH ON)
else()
  set(VELTO_SHARED_PCH OFF)
endif()

# velto_share_pch(<owner> <target>...): the targets use the owner's precompiled header (with unity
# batches only, above). Targets that do not exist in this build are skipped.
function(velto_share_pch owner)
  if(NOT VELTO_SHARED_PCH)
    return()
  endif()
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
  endforeach()
endfunction()

# velto_pch_owner(<name> HEADERS <header>... LIBS <lib>... [OPTIONS <option>...] [PLAIN] [NO_PIC]): an
# object library of no code of its own whose only product is the precompiled header of HEADERS,
# compiled as a target that links LIBS would compile it (PLAIN: as test code; NO_PIC:
# position-dependent, as the test programs of velto_add_tests), for velto_share_pch. GCC refuses the
# header where a macro it was built with is not defined alike, so an owner links only what all the
# targets sharing its header link: they may define more, as long as the header's code never asks.
function(velto_pch_owner name)
  cmake_parse_arguments(ARG "PLAIN;NO_PIC" "" "HEADERS;LIBS;OPTIONS" ${ARGN})
  set(source ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled header of ${name} (cmake/VeltoBuild.cmake).\n")
  add_library(${name} OBJECT ${source})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velto_options)
  target_compile_options(${name} PRIVATE ${ARG_OPTIONS})
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  if(ARG_PLAIN)
    velto_test_program(${name})
  endif()
  if(ARG_NO_PIC)
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  endif()
endfunction()

# velto_unity_sources(<target> <var>): the absolute paths of the target's sources that unity
# batches take (C++ files not marked SKIP_UNITY_BUILD_INCLUSION), in the order they are listed.
function(velto_unity_sources target var)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(paths "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(cpp|cxx|cc)$")
      continue()
    endif()
    get_source_file_property(skip ${source} TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(NOT skip)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
      list(APPEND paths ${path})
    endif()
  endforeach()
  set(${var} ${paths} PARENT_SCOPE)
endfunction()

# velto_unity_pack(<target> <kilobytes>): under AddressSanitizer, the target's unity batches are
# filled up to about <kilobytes> of source each, in the order the files are listed, instead of a
# fixed count of files: where the memory a batch takes to compile follows the size of its sources,
# fewer, fuller batches compile the headers and templates they share fewer times, each still under
# a gigabyte. Other builds keep the target's batch size.
function(velto_unity_pack target budget)
  if(NOT CMAKE_UNITY_BUILD OR NOT VELTO_SANITIZE MATCHES "address")
    return()
  endif()
  velto_unity_sources(${target} paths)
  set(group 0)
  set(fill 0)
  foreach(path IN LISTS paths)
    file(SIZE ${path} bytes)
    math(EXPR kb "${bytes} / 1000")
    math(EXPR after "${fill} + ${kb}")
    if(fill GREATER 0 AND after GREATER budget)
      math(EXPR group "${group} + 1")
      set(after ${kb})
    endif()
    set(fill ${after})
    set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "batch_${group}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
endfunction()

# velto_unity_pack_measured(): under the ci preset (AddressSanitizer and UndefinedBehaviorSanitizer
# at -O0), the unity batches of the targets measured in cmake/VeltoUnityWeights.cmake are filled by
# memory instead of a fixed count of files: in the order the files are listed, a batch takes files
# while the memory its target's batches share (VELTO_UNITY_SHARED_MB) plus its files' weights stays
# within VELTO_UNITY_BUDGET_MB. Fewer, fuller batches instantiate and compile again the templates
# their files share fewer times. The weights are fitted so that every measured batch took no more
# than that sum, and the budget leaves room for the batches the packing makes anew (the largest
# measured 0.94 GB); a file not measured yet (a new one) weighs VELTO_UNITY_UNMEASURED_MB, several
# times a typical file. Every other build keeps its batch sizes. After a large change of the
# sources, measure a cold build and refresh the weights with cmake/unity_weights.py.
set(VELTO_UNITY_BUDGET_MB 870 CACHE STRING "Peak memory a unity batch of the ci preset is packed to (MB)")
set(VELTO_UNITY_UNMEASURED_MB 200)
if(CMAKE_UNITY_BUILD AND VELTO_SANITIZE STREQUAL "address,undefined" AND CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(VELTO_UNITY_PACKING ON)
  include(${CMAKE_SOURCE_DIR}/cmake/VeltoUnityWeights.cmake)
else()
  set(VELTO_UNITY_PACKING OFF)
endif()
# velto_unity_apart(<target>...): the target's files build one to a translation unit (a fixed
# count of them would take over a gigabyte), except where their measured weights pack them.
function(velto_unity_apart)
  foreach(target IN LISTS ARGN)
    if(NOT VELTO_UNITY_PACKING OR NOT target IN_LIST VELTO_UNITY_MEASURED)
      set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    endif()
  endforeach()
endfunction()
function(velto_unity_pack_measured)
  if(NOT VELTO_UNITY_PACKING)
    return()
  endif()
  foreach(target IN LISTS VELTO_UNITY_MEASURED)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(unity ${target} UNITY_BUILD)
    get_target_property(mode ${target} UNITY_BUILD_MODE)
    if(NOT unity OR mode STREQUAL "GROUP")
      continue()
    endif()
    velto_unity_sources(${target} paths)
    set(group 0)
    set(fill ${VELTO_UNITY_SHARED_MB})
    set(empty TRUE)
    foreach(path IN LISTS paths)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} generated)
      if(generated)
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE key)
        set(key "<build>/${key}")
      else()
        cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE key)
      endif()
      if(DEFINED "VELTO_UNITY_WEIGHT_${key}")
        set(weight ${VELTO_UNITY_WEIGHT_${key}})
      else()
        set(weight ${VELTO_UNITY_UNMEASURED_MB})
      endif()
      math(EXPR after "${fill} + ${weight}")
      if(NOT empty AND after GREATER VELTO_UNITY_BUDGET_MB)
        math(EXPR group "${group} + 1")
        math(EXPR after "${VELTO_UNITY_SHARED_MB} + ${weight}")
      endif()
      set(fill ${after})
      set(empty FALSE)
      set_source_files_properties(${path} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "pack_${group}")
    endforeach()
    set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  endforeach()
endfunction()
if(CMAKE_UNITY_BUILD)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL velto_unity_pack_measured)
endif()

# velto_test_program(<target>...): the target's own sources are test code, compiled without the
# sanitizers' instrumentation (above); the libraries it links keep theirs.
function(velto_test_program)
  set_target_properties(${ARGN} PROPERTIES VELTO_TEST_PROGRAM ON)
endfunction()

# LLVM's linker where it is installed (scripts/install-deps.sh installs it): the sanitizer build's
# test programs are several hundred megabytes each, which GNU ld links in more than twice its time.
find_program(VELTO_LLD ld.lld)
if(VELTO_LLD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_link_options(-fuse-ld=lld)
endif()

# velto_add_tests(<name> [INSTRUMENTED] SOURCES ... LIBS ...)
# One test executable per library; every test suite becomes its own CTest test. Its sources are test
# code (velto_test_program) unless INSTRUMENTED says it compiles code under test of its own.
function(velto_add_tests name)
  cmake_parse_arguments(ARG "INSTRUMENTED" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(NOT ARG_INSTRUMENTED)
    velto_test_program(${name})
  endif()
  # Every test suite runs in a process of its own, so start-up counts: a position-dependent test
  # executable needs none of the million relative relocations a PIE of this size makes the loader
  # apply at every start (about half of an empty run under the sanitizers).
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
  target_link_options(${name} PRIVATE -no-pie)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} velto_options GTest::gmock GTest::gtest_main)
  set(test_headers <gtest/gtest.h> <gmock/gmock.h> <string> <vector> <map>)
  if(VELTO_SHARED_PCH AND NOT ARG_INSTRUMENTED)
    # The test programs are compiled alike: one header serves them all.
    if(NOT TARGET velto_test_pch)
      velto_pch_owner(velto_test_pch PLAIN NO_PIC HEADERS ${test_headers} LIBS GTest::gmock GTest::gtest_main)
    endif()
    target_precompile_headers(${name} REUSE_FROM velto_test_pch)
  else()
    target_precompile_headers(${name} PRIVATE ${test_headers})
  endif()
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
