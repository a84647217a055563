# Configures, builds and installs the example door against a kit installed
# alone: the one under PREFIX, or else BUILD_DIR's, installed first to
# SCRATCH/prefix.
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/run.cmake)

file(REMOVE_RECURSE ${SCRATCH})
if(PREFIX)
  set(prefix ${PREFIX})
else()
  set(prefix ${SCRATCH}/prefix)
  run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
endif()
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${SCRATCH}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}" "-DCMAKE_EXE_LINKER_FLAGS=${LINKER_FLAGS}")
run(${CMAKE_COMMAND} --build ${SCRATCH}/build -j 4)
run(${CMAKE_COMMAND} --install ${SCRATCH}/build --prefix ${SCRATCH}/door)
foreach(file bin/kitdemo bin/kdscreen.ans bin/kdscreen.asc bin/kdlines.txt)
  if(NOT EXISTS ${SCRATCH}/door/${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
message(STATUS "kitdemo built and installed against ${prefix}")
