# Read by cpack for each kind of package it makes: only the Debian package holds its changelog
# and lintian override (the install component debian).
if(CPACK_GENERATOR STREQUAL "DEB")
  list(APPEND CPACK_INSTALL_CMAKE_PROJECTS ${CPACK_TOOLSET_DEBIAN_PROJECT})
endif()
