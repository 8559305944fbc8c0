# Read by CTest before it runs the tests (see velto_add_tests): lists the test executable's cases
# and adds one CTest test per test suite, named <prefix>.<suite>, running that suite's cases in
# one process. A process per case spent most of the suite's time starting a sanitized executable
# of this size (about 0.7 s a start); the suites' cases share nothing that needs a fresh process.

# After the three arguments, optionally: ENVIRONMENT <var=value>... (more of each test's
# environment) and PER_CASE <regex> (the suites whose name matches run one process per case, named
# <prefix>.<suite>.<case>).
include("${CMAKE_CURRENT_LIST_DIR}/VeltoTestCosts.cmake")

function(velto_add_suite_tests exe prefix source_dir)
  cmake_parse_arguments(ARG "" "PER_CASE" "ENVIRONMENT" ${ARGN})
  set(environment "VELTO_TEST_DATA=${source_dir}" ${ARG_ENVIRONMENT})
  if(NOT EXISTS "${exe}")
    add_test("${prefix}.NOT_BUILT" "${exe}")
    return()
  endif()
  execute_process(COMMAND "${exe}" --gtest_list_tests
                  OUTPUT_VARIABLE listing RESULT_VARIABLE status TIMEOUT 60)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the cases of ${exe} failed (${status}):\n${listing}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends with its dot (a comment may follow for
    # typed suites); the case lines under it are indented.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      if(ARG_PER_CASE AND suite MATCHES "${ARG_PER_CASE}")
        continue()
      endif()
      list(APPEND suites "${suite}")
    elseif(ARG_PER_CASE AND suite MATCHES "${ARG_PER_CASE}" AND line MATCHES "^  ([A-Za-z0-9_/]+)( .*)?$")
      set(name "${prefix}.${suite}.${CMAKE_MATCH_1}")
      add_test("${name}" "${exe}" "--gtest_filter=${suite}.${CMAKE_MATCH_1}")
      set_tests_properties("${name}" PROPERTIES ENVIRONMENT "${environment}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite IN LISTS suites)
    add_test("${prefix}.${suite}" "${exe}" "--gtest_filter=${suite}.*")
    set_tests_properties("${prefix}.${suite}" PROPERTIES ENVIRONMENT "${environment}")
    velto_test_cost("${prefix}.${suite}")
  endforeach()
endfunction()
