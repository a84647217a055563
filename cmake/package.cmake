# `cpack -G DEB` in the build directory: a Debian package of the door alone
# (the door component of install.cmake), installed under /usr.
set(CPACK_PACKAGE_NAME scrawlx)
set(CPACK_PACKAGE_VENDOR "the scrawlbox crew")
set(CPACK_PACKAGE_CONTACT "the scrawlbox crew")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wall of one-liners door for BBS callers")
set(CPACK_PACKAGE_DESCRIPTION "Scrawlbox Lite is a BBS door: a caller sees the 17 one-liners that earlier
callers wrote under a coloured banner and may add one; the oldest falls off.
It takes the caller on a socket the board hands over, on standard
input/output, on a TCP connection back to the board or on a serial line,
reads DOOR.SYS, DORINFOx.DEF and DOOR32.SYS drop files, and speaks plain
text, ANSI and AVATAR, in CP437 or UTF-8.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_COMPONENTS_ALL door)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_DOOR_PACKAGE_NAME scrawlx)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
# dpkg-shlibdeps, where it is at hand, finds the run-time libraries (libtelnet
# among them) with the versions the build needs; else they are named here.
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libtelnet2, libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
