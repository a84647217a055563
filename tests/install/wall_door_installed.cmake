# The wall door as an author outside this tree would build it: its sources
# (app/ of SOURCE_DIR, copied to SCRATCH) against the kit installed under
# PREFIX alone, the prefix's headers and library the only ones it sees;
# the program built must answer --version. First, every include of app/ is
# one of the door's own files or a header the kit installs, none of the
# Linux layer's (platform/).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run.cmake)

set(headers ${PREFIX}/include/zediraz2)
if(NOT EXISTS ${headers}/doorkit/zediraz2.h)
  message(FATAL_ERROR "no kit installed under ${PREFIX}")
endif()

file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/app/*.cpp)
set(faults)
foreach(file IN LISTS files)
  file(STRINGS ${SOURCE_DIR}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[^\"]*\"([^\"]+)\".*" "\\1" included "${line}")
    if(included MATCHES "^platform/")
      list(APPEND faults "${file}: includes ${included}, of the Linux layer")
    elseif(included MATCHES "^app/")
      if(NOT EXISTS ${SOURCE_DIR}/${included})
        list(APPEND faults "${file}: includes ${included}, which is not there")
      endif()
    elseif(NOT EXISTS ${headers}/${included})
      list(APPEND faults "${file}: includes ${included}, which the kit does not install")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n" faults)
  message(FATAL_ERROR "the wall door reaches past the installed kit:\n${faults}")
endif()

file(REMOVE_RECURSE ${SCRATCH})
file(COPY ${SOURCE_DIR}/app DESTINATION ${SCRATCH}/src FILES_MATCHING PATTERN "*.h" PATTERN "*.cpp")
file(WRITE ${SCRATCH}/src/CMakeLists.txt [=[
cmake_minimum_required(VERSION 3.25)
project(walldoor LANGUAGES CXX)
find_package(zediraz2 REQUIRED)
file(GLOB sources app/*.cpp)
add_executable(scrawlx ${sources})
target_include_directories(scrawlx PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_compile_definitions(scrawlx PRIVATE SCRAWLX_VERSION="${VERSION}")
target_compile_options(scrawlx PRIVATE -Wall -Wextra)
target_link_libraries(scrawlx PRIVATE zediraz2::zediraz2)
]=])
run(${CMAKE_COMMAND} -S ${SCRATCH}/src -B ${SCRATCH}/build -DCMAKE_PREFIX_PATH=${PREFIX}
    -DVERSION=${VERSION} -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${SCRATCH}/build -j 4)

execute_process(COMMAND ${SCRATCH}/build/scrawlx --version RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version STREQUAL "scrawlx ${VERSION}\n")
  message(FATAL_ERROR "the wall door built against the installed kit: --version gave ${status}: ${version}")
endif()
message(STATUS "the wall door built against ${PREFIX} alone")
