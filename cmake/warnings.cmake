# The warnings every target of this tree is built with, given to each target
# on its own rather than to whole directories.

# scrawlx_warnings(TARGET...): -Wall -Wextra for each TARGET's own sources.
function(scrawlx_warnings)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE -Wall -Wextra
      # GCC 12 at -O3 warns of overlapping copies inside std::string's own
      # assignments (a false positive of that release, gone in 13).
      $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>,$<CONFIG:Release>>:-Wno-restrict>)
  endforeach()
endfunction()

# Fails the configure step on a target of this tree compiled without -Wall.
function(scrawlx_check_warnings)
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${subdirs})
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(options ${target} COMPILE_OPTIONS)
      if(type MATCHES "EXECUTABLE|LIBRARY$" AND NOT type STREQUAL "INTERFACE_LIBRARY"
         AND NOT "-Wall" IN_LIST options)
        message(FATAL_ERROR "${target} is built without warnings: add scrawlx_warnings(${target})")
      endif()
    endforeach()
  endwhile()
endfunction()
