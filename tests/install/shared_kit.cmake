# The kit built as a shared library (BUILD_SHARED_LIBS=ON, no tests) in a
# build of its own, installed to a scratch prefix: the library carries its
# version, and kitdemo builds against the install through the package
# configuration, and through pkg-config alone, and runs on the library.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run.cmake)

set(build ${SCRATCH}/build)
run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${build} -DCMAKE_CXX_COMPILER=${CXX}
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBUILD_SHARED_LIBS=ON
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
run(${CMAKE_COMMAND} --build ${build} -j 4)

# Through the package configuration, as the static kit's test does.
run(${CMAKE_COMMAND} -DBUILD_DIR=${build} -DSOURCE_DIR=${SOURCE_DIR}/examples/kitdemo
    -DSCRATCH=${SCRATCH}/kitdemo -P ${SOURCE_DIR}/examples/build_installed.cmake)
set(prefix ${SCRATCH}/kitdemo/prefix)
set(lib ${prefix}/lib/libzediraz2.so)
foreach(file ${lib} ${lib}.${VERSION_MAJOR} ${lib}.${VERSION})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
if(EXISTS ${prefix}/lib/libzediraz2.a)
  message(FATAL_ERROR "a shared build installed the static kit too")
endif()

# Through pkg-config alone; the door then runs on the installed library.
set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs zediraz2 OUTPUT_VARIABLE flags
  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config knows no zediraz2 under ${prefix}")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
set(door ${SCRATCH}/kitdemo-pc)
run(${CXX} -std=c++20 -o ${door} ${SOURCE_DIR}/examples/kitdemo/main.cpp ${flags})
set(ENV{LD_LIBRARY_PATH} ${prefix}/lib)
execute_process(COMMAND ldd ${door} OUTPUT_VARIABLE linked)
if(NOT linked MATCHES "libzediraz2\\.so\\.${VERSION_MAJOR} => ${prefix}/lib/")
  message(FATAL_ERROR "kitdemo does not run on the installed kit:\n${linked}")
endif()
run(${door} --version)
message(STATUS "the shared kit ${VERSION} builds, installs and runs kitdemo")
