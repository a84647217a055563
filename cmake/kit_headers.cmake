# The kit's public headers: doorkit/zediraz2.h and every header it reaches
# through its quoted includes, those of platform/ among them. Only these
# are installed; a header that none of them includes stays in the tree.
function(kit_public_headers out)
  set(todo doorkit/zediraz2.h)
  set(seen)
  while(todo)
    list(POP_FRONT todo header)
    if(header IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND todo ${included})
    endforeach()
  endwhile()
  # Configured again when a header's includes change.
  list(TRANSFORM seen PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE paths)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${paths})
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
