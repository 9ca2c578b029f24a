# Installation of the programs and their manual pages, and packages made with CPack.
#
#   cmake --install build --prefix ~/.local     the five programs to bin/, the pages to share/man/man1/
#   cpack --config build/CPackConfig.cmake      build/packages/*.deb and *.tar.gz
include(GNUInstallDirs)

# Everything goes into one component, so that the smoke test can install it under a manifest
# name of its own and leave the install_manifest.txt of a real installation alone.
set(TOOLSET_INSTALL_COMPONENT toolset)

install(TARGETS sorn quilmore quilmorea fennawick fennawicka
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  COMPONENT ${TOOLSET_INSTALL_COMPONENT})

# quilmorea.1 and fennawicka.1 are .so pages that show the page of the same program's first build.
set(TOOLSET_MANUAL_PAGES
  preprocessor/sorn.1
  hex_converter/quilmore.1
  hex_converter/quilmorea.1
  bload_tool/fennawick.1
  bload_tool/fennawicka.1)
list(TRANSFORM TOOLSET_MANUAL_PAGES PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${TOOLSET_MANUAL_PAGES}
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
  COMPONENT ${TOOLSET_INSTALL_COMPONENT})

if(TOOLSET_TESTS)
  add_test(NAME install_smoke
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/install_smoke_test.sh
      ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${TOOLSET_INSTALL_COMPONENT} ${PROJECT_SOURCE_DIR}
      ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR})
  # The pages themselves, with groff's warnings made fatal; skipped where groff is missing.
  add_test(NAME manual_pages_lint
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/manual_pages_lint.sh
      ${PROJECT_SOURCE_DIR}/preprocessor/sorn.1
      ${PROJECT_SOURCE_DIR}/hex_converter/quilmore.1
      ${PROJECT_SOURCE_DIR}/bload_tool/fennawick.1)
  set_tests_properties(manual_pages_lint PROPERTIES SKIP_RETURN_CODE 77)
endif()

set(CPACK_PACKAGE_NAME tov-msx-toolset)
set(CPACK_PACKAGE_VENDOR "tov MSX toolset developers")
set(CPACK_PACKAGE_CONTACT "tov MSX toolset developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Intel HEX converter, BLOAD header tool and assembler preprocessor for MSX")
# Lines of at most 72 characters, as the package managers show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Console programs for writing Z80 software for MSX computers (MSX-DOS or\n"
  "CP/M, and MSX-BASIC) on a desktop machine:\n"
  " - sorn prepares an assembler source for one of the two targets by\n"
  "   commenting out the other target's IF blocks;\n"
  " - quilmore and quilmorea turn an Intel HEX file into a flat binary\n"
  "   image of target memory;\n"
  " - fennawick and fennawicka put the 7-byte MSX-BASIC BLOAD header in\n"
  "   front of a binary.\n"
  "quilmore and fennawick print Japanese messages (Shift-JIS) by default,\n"
  "quilmorea and fennawicka romanized ones.")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
# Packages land in the build folder wherever cpack is started, never in the source tree.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "tov MSX toolset developers")
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT TOOLSET_STATIC)
  # Dynamically linked programs need the C and C++ run-time packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
