# Makes the install the runner's tests copy (install_copy.h): the run-time folder installed afresh
# into PREFIX from the build tree BINARY_DIR, nothing left of an earlier one.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${PREFIX}" --component velto
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BINARY_DIR} --prefix ${PREFIX}: ${result}")
endif()
