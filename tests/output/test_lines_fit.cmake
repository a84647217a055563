# ctest prints one line per test, padded to the longest name:
#   "123/456 Test #123: NAME ....   Passed   12.34 sec"
# 44 columns beside the longest name. Every name must leave that line within
# WIDTH columns, so make test's output reads in a terminal of that width.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND ${CTEST} -N WORKING_DIRECTORY ${BUILD_DIR}
  OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${status})")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]*" lines "${listing}")
set(too_long "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${line}")
  string(LENGTH "${name}" length)
  math(EXPR width "${length} + 44")
  if(width GREATER WIDTH)
    string(APPEND too_long "\n  ${width} columns: ${name}")
  endif()
endforeach()
if(NOT lines)
  message(FATAL_ERROR "ctest -N listed no tests:\n${listing}")
endif()
if(too_long)
  message(FATAL_ERROR "ctest's line for these tests is wider than ${WIDTH} columns:${too_long}")
endif()
