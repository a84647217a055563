# Installs the tree in BUILD_DIR to PREFIX, emptied first so nothing of an
# earlier run's install is left in it.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/run.cmake)

file(REMOVE_RECURSE ${PREFIX})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX})
