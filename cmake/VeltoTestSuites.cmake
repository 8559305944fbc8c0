# Read by CTest before it runs the tests (see velto_add_tests): lists the test executable's cases
# and adds one CTest test per test suite, named <prefix>.<suite>, running that suite's cases in
# one process. A process per case spent most of the suite's time starting a sanitized executable
# of this size (about 0.7 s a start); the suites' cases share nothing that needs a fresh process.

function(velto_add_suite_tests exe prefix source_dir)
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
  foreach(line IN LISTS lines)
    # A suite's line starts in the first column and ends with its dot (a comment may follow for
    # typed suites); the case lines under it are indented.
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( .*)?$")
      list(APPEND suites "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite IN LISTS suites)
    add_test("${prefix}.${suite}" "${exe}" "--gtest_filter=${suite}.*")
    set_tests_properties("${prefix}.${suite}" PROPERTIES ENVIRONMENT "VELTO_TEST_DATA=${source_dir}")
  endforeach()
endfunction()
