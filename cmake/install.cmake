# What `cmake --install` puts under the prefix, in two components:
#   door  the program, its man page and its documentation (the Debian package)
#   kit   the library, its headers, a CMake package and a pkg-config file,
#         for door programs built outside this tree
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(DOOR_DOC_DIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/scrawlx)
install(TARGETS scrawlx RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT door)
install(FILES doc/scrawlx.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT door)
install(FILES README.md LICENSE DESTINATION ${DOOR_DOC_DIR} COMPONENT door)
install(DIRECTORY demo/ DESTINATION ${DOOR_DOC_DIR}/demo COMPONENT door)

# find_package(zediraz2) and target_link_libraries(door PRIVATE zediraz2::zediraz2).
set(KIT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zediraz2)
# The headers are the kit's file set HEADERS, under include/zediraz2/.
install(TARGETS zediraz2 EXPORT zediraz2Targets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT kit NAMELINK_COMPONENT kit
  FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zediraz2 COMPONENT kit)
install(EXPORT zediraz2Targets NAMESPACE zediraz2:: DESTINATION ${KIT_CMAKE_DIR}
  COMPONENT kit)
configure_package_config_file(cmake/zediraz2Config.cmake.in
  ${CMAKE_BINARY_DIR}/zediraz2Config.cmake INSTALL_DESTINATION ${KIT_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/zediraz2ConfigVersion.cmake
  VERSION ${KIT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/zediraz2Config.cmake ${CMAKE_BINARY_DIR}/zediraz2ConfigVersion.cmake
  DESTINATION ${KIT_CMAKE_DIR} COMPONENT kit)

# pkg-config --cflags --libs zediraz2. The prefix is found from the .pc
# file's own place, so `cmake --install --prefix` anywhere gives a file
# that is right there.
file(RELATIVE_PATH KIT_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" KIT_PC_TO_PREFIX "${KIT_PC_TO_PREFIX}")
configure_file(cmake/zediraz2.pc.in ${CMAKE_BINARY_DIR}/zediraz2.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/zediraz2.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT kit)
