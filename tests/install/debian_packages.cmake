# The three Debian packages as packaging/build-debs makes them in SCRATCH:
# lintian finds no error and no warning in any; each holds its share; and a
# door builds with pkg-config against the kit's two packages unpacked.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run.cmake)

run(${SOURCE_DIR}/packaging/build-debs ${SCRATCH})
file(GLOB debs ${SCRATCH}/*_${VERSION}-1_*.deb)
set(names "")
foreach(deb ${debs})
  get_filename_component(file ${deb} NAME)
  string(REGEX REPLACE "_.*" "" name ${file})
  list(APPEND names ${name})
  set(deb_${name} ${deb})
endforeach()
list(SORT names)
if(NOT names STREQUAL "libzediraz2-${KIT_VERSION_MAJOR};libzediraz2-dev;scrawlx")
  message(FATAL_ERROR "build-debs made: ${names}")
endif()

execute_process(COMMAND lintian --fail-on error,warning ${debs} RESULT_VARIABLE status
  OUTPUT_VARIABLE report ERROR_VARIABLE report)
message(STATUS "lintian:\n${report}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "lintian found errors or warnings (${status})")
endif()

function(expect_in name)
  execute_process(COMMAND dpkg-deb -c ${deb_${name}} OUTPUT_VARIABLE listing)
  foreach(path ${ARGN})
    if(NOT listing MATCHES " \\./${path}( -> [^\n]*)?\n")
      message(FATAL_ERROR "${name} lacks ${path}:\n${listing}")
    endif()
  endforeach()
endfunction()
execute_process(COMMAND dpkg-architecture -qDEB_HOST_MULTIARCH OUTPUT_VARIABLE ma OUTPUT_STRIP_TRAILING_WHITESPACE)
expect_in(scrawlx usr/bin/scrawlx usr/share/man/man1/scrawlx.1.gz usr/share/doc/scrawlx/copyright
  usr/share/doc/scrawlx/changelog.Debian.gz usr/share/doc/scrawlx/demo/scrawlx.cfg)
set(libpkg libzediraz2-${KIT_VERSION_MAJOR})
expect_in(${libpkg} usr/lib/${ma}/libzediraz2.so.${KIT_VERSION_MAJOR} usr/lib/${ma}/libzediraz2.so.${KIT_VERSION})
expect_in(libzediraz2-dev usr/include/zediraz2/doorkit/zediraz2.h usr/lib/${ma}/libzediraz2.a
  usr/lib/${ma}/libzediraz2.so usr/lib/${ma}/pkgconfig/zediraz2.pc usr/lib/${ma}/cmake/zediraz2/zediraz2Config.cmake)
execute_process(COMMAND dpkg-deb -f ${deb_scrawlx} Depends OUTPUT_VARIABLE depends)
if(NOT depends MATCHES "libtelnet2" OR depends MATCHES "zediraz2")
  message(FATAL_ERROR "the door depends on: ${depends}")
endif()

# The kit's packages unpacked side by side; the .pc file finds its prefix
# from its own place, the door the shared library through LD_LIBRARY_PATH.
set(root ${SCRATCH}/unpacked)
file(REMOVE_RECURSE ${root})
run(dpkg-deb -x ${deb_${libpkg}} ${root})
run(dpkg-deb -x ${deb_libzediraz2-dev} ${root})
set(ENV{PKG_CONFIG_PATH} ${root}/usr/lib/${ma}/pkgconfig)
execute_process(COMMAND pkg-config --cflags --libs zediraz2 OUTPUT_VARIABLE flags RESULT_VARIABLE status
  OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pkg-config does not find the unpacked kit")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
file(WRITE ${SCRATCH}/hello.cpp [=[
#include "doorkit/zediraz2.h"
int main() { return doorkit::ProperName("jane roe") == "Jane Roe" ? 0 : 1; }
]=])
run(${CXX} -std=c++20 -o ${SCRATCH}/hello ${SCRATCH}/hello.cpp ${flags})
set(ENV{LD_LIBRARY_PATH} ${root}/usr/lib/${ma})
run(${SCRATCH}/hello)
execute_process(COMMAND readelf -d ${SCRATCH}/hello OUTPUT_VARIABLE dynamic)
if(NOT dynamic MATCHES "libzediraz2\\.so\\.${KIT_VERSION_MAJOR}")
  message(FATAL_ERROR "the door does not link the shared kit:\n${dynamic}")
endif()
