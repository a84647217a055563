# The README's smallest door as a new author builds it: its C++ block and
# its CMakeLists.txt block taken from the README's own text, built against
# the kit installed under PREFIX (this tree's, installed once per run); the README's command line to
# run it is left beside the program for the test that runs it.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run.cmake)

# The text of the first ```LANG block of `text`.
function(readme_block text lang out)
  string(FIND "${text}" "```${lang}\n" start)
  if(start EQUAL -1)
    message(FATAL_ERROR "README: no ${lang} block")
  endif()
  string(LENGTH "```${lang}\n" skip)
  math(EXPR start "${start} + ${skip}")
  string(SUBSTRING "${text}" ${start} -1 rest)
  string(FIND "${rest}" "```" end)
  string(SUBSTRING "${rest}" 0 ${end} block)
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

file(READ ${README} readme)
readme_block("${readme}" cpp source)
readme_block("${readme}" cmake lists)
string(REGEX MATCH "\n(\\./build/hello [^\n]*)\n" line "${readme}")
if(NOT CMAKE_MATCH_1)
  message(FATAL_ERROR "README: no ./build/hello command line")
endif()
string(REPLACE "./build/hello " "" args "${CMAKE_MATCH_1}")

# At most 15 lines of code, the blank and comment-only lines not counted;
# the kit's one header and nothing else.
string(REPLACE "\n" ";" lines "${source}")
set(code 0)
foreach(l IN LISTS lines)
  if(l MATCHES "[^ ]" AND NOT l MATCHES "^ *//")
    math(EXPR code "${code} + 1")
  endif()
  if(l MATCHES "^#include" AND NOT l STREQUAL "#include \"doorkit/zediraz2.h\"")
    message(FATAL_ERROR "README's door includes more than the kit's header: ${l}")
  endif()
endforeach()
if(code GREATER 15)
  message(FATAL_ERROR "README's door has ${code} lines of code, more than 15")
endif()

file(REMOVE_RECURSE ${SCRATCH})
file(WRITE ${SCRATCH}/hello/hello.cpp "${source}")
file(WRITE ${SCRATCH}/hello/CMakeLists.txt "${lists}")
run(${CMAKE_COMMAND} -S ${SCRATCH}/hello -B ${SCRATCH}/hello/build -DCMAKE_PREFIX_PATH=${PREFIX}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    "-DCMAKE_CXX_FLAGS=-Wall -Wextra ${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${SCRATCH}/hello/build -j 4)
file(WRITE ${SCRATCH}/args.txt "${args}\n")
message(STATUS "README's door: ${code} lines of code, run as: hello ${args}")
