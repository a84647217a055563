# The tree as a sysop builds and installs it, in two steps
# (STEP = build or install) over one Release build without the
# tests in RELEASE_DIR. The build is kept between runs, so a run rebuilds
# only what changed.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run.cmake)

# Runs a command that must succeed; its standard output goes to the
# variable out, its standard error must be empty.
function(run_quiet out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status
    OUTPUT_VARIABLE stdout ERROR_VARIABLE stderr)
  if(NOT status EQUAL 0 OR NOT stderr STREQUAL "")
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${stderr}")
  endif()
  set(${out} "${stdout}" PARENT_SCOPE)
endfunction()

function(expect_files root)
  foreach(file ${ARGN})
    if(NOT EXISTS ${root}/${file})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endforeach()
endfunction()

set(DOOR_FILES bin/scrawlx share/man/man1/scrawlx.1
  share/doc/scrawlx/README.md share/doc/scrawlx/LICENSE
  share/doc/scrawlx/demo/scrawlx.cfg share/doc/scrawlx/demo/DOOR.SYS
  share/doc/scrawlx/demo/DORINFO1.DEF share/doc/scrawlx/demo/DOOR32.SYS
  share/doc/scrawlx/demo/BADUSERS.TXT)

if(STEP STREQUAL "build")
  run(${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${RELEASE_DIR}
      -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
      -DCMAKE_COMPILE_WARNING_AS_ERROR=ON)
  run(${CMAKE_COMMAND} --build ${RELEASE_DIR} -j 4)
  # Nothing but libtelnet was looked for.
  file(STRINGS ${RELEASE_DIR}/CMakeCache.txt looked
    REGEX "^(GTest|GMock|benchmark)_DIR|^(VTERM|pkgcfg_lib_VTERM)")
  if(looked)
    message(FATAL_ERROR "a build without the tests looked for: ${looked}")
  endif()

elseif(STEP STREQUAL "install")
  file(REMOVE_RECURSE ${SCRATCH})
  set(prefix ${SCRATCH}/prefix)
  run(${CMAKE_COMMAND} --install ${RELEASE_DIR} --prefix ${prefix})
  expect_files(${prefix} ${DOOR_FILES} lib/libzediraz2.a include/zediraz2/doorkit/zediraz2.h
    lib/cmake/zediraz2/zediraz2Config.cmake lib/pkgconfig/zediraz2.pc)
  # The kit's own inner headers, which no public one includes, stay behind.
  foreach(inner doorkit/output/avatar.h doorkit/call/encoding_question.h platform/stream_fd.h)
    if(EXISTS ${prefix}/include/zediraz2/${inner})
      message(FATAL_ERROR "an inner header is installed: ${inner}")
    endif()
  endforeach()

  # The man page renders without a complaint from man or the formatter.
  set(ENV{MANWIDTH} 80)
  run_quiet(page man --warnings -E UTF-8 -l ${prefix}/share/man/man1/scrawlx.1)
  foreach(heading NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES)
    if(NOT page MATCHES "\n${heading}\n")
      message(FATAL_ERROR "the man page has no ${heading} section:\n${page}")
    endif()
  endforeach()

  run_quiet(version ${prefix}/bin/scrawlx --version)
  if(NOT version STREQUAL "scrawlx ${VERSION}\n")
    message(FATAL_ERROR "--version says: ${version}")
  endif()

  # The man page names every switch that --help lists and no other; the
  # README names them all too.
  run_quiet(usage ${prefix}/bin/scrawlx --help)
  string(REGEX MATCHALL "--[a-z]+|/L" listed "${usage}")
  # Read from the page's source, where no word is hyphenated across lines.
  file(READ ${prefix}/share/man/man1/scrawlx.1 source)
  string(REPLACE "\\-" "-" source "${source}")
  string(REGEX MATCHALL "--[a-z]+|/L" documented "${source}")
  list(REMOVE_DUPLICATES listed)
  list(REMOVE_DUPLICATES documented)
  if(NOT "--socket" IN_LIST listed)
    message(FATAL_ERROR "--help lists no switches:\n${usage}")
  endif()
  file(READ ${prefix}/share/doc/scrawlx/README.md readme)
  foreach(switch ${listed})
    string(FIND "${readme}" "${switch}" at)
    if(NOT switch IN_LIST documented OR at EQUAL -1)
      message(FATAL_ERROR "${switch} of --help is not in the man page and the README")
    endif()
  endforeach()
  foreach(switch ${documented})
    if(NOT switch IN_LIST listed)
      message(FATAL_ERROR "the man page names ${switch}, which --help does not list")
    endif()
  endforeach()

  # A door built with nothing but pkg-config's flags links and runs.
  set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
  run_quiet(flags pkg-config --cflags --libs zediraz2)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  file(WRITE ${SCRATCH}/hello.cpp [=[
#include "doorkit/zediraz2.h"
int main() { return doorkit::ProperName("jane roe") == "Jane Roe" ? 0 : 1; }
]=])
  run(${CXX} -std=c++20 -o ${SCRATCH}/hello ${SCRATCH}/hello.cpp ${flags})
  run(${SCRATCH}/hello)

else()
  message(FATAL_ERROR "unknown STEP: ${STEP}")
endif()
