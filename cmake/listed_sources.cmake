# scrawlx_check_listed_sources(TARGET...): fails the configure step on a
# source file of the kit's or the door's folders that no TARGET lists, so a
# new file shows up here and not as a missing symbol at link time.
function(scrawlx_check_listed_sources)
  set(listed)
  foreach(target IN LISTS ARGN)
    get_target_property(sources ${target} SOURCES)
    get_target_property(dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
      list(APPEND listed ${source})
    endforeach()
  endforeach()
  # Looked at again by every build, so a new file is caught there too.
  file(GLOB_RECURSE present CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/*.cpp
    ${PROJECT_SOURCE_DIR}/doorkit/*.cpp ${PROJECT_SOURCE_DIR}/app/*.cpp)
  foreach(source IN LISTS present)
    if(NOT source IN_LIST listed)
      cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR})
      cmake_path(GET source PARENT_PATH folder)
      message(FATAL_ERROR "${source} is built into nothing: list it in ${folder}/CMakeLists.txt")
    endif()
  endforeach()
endfunction()
