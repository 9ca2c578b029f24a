# Installation of the programs, their manual pages and the licence, and packages made with CPack.
#
#   cmake --install build --prefix ~/.local            the five programs to bin/, the manual pages
#                                                      to share/man/man1/, the licence to
#                                                      share/doc/tov-msx-toolset/
#   cpack --config build/CPackConfig.cmake             build/packages/*.deb and *.tar.gz
#   cpack --config build-windows/CPackConfig.cmake     build-windows/packages/*.zip: the .exe files,
#                                                      the manual pages as HTML, README, licence
#
# Both come after the build: installing and packaging take what it made and build nothing
# themselves. (Otherwise every package made first brings every target of the build up to
# date, the tests among them, which takes seconds even when there is nothing to do.)
include(GNUInstallDirs)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# CMake strips a clang build's programs with llvm-strip, which refuses statically linked
# programs (LLVM 14) and leaves them whole without failing the install; binutils' strip does it.
if(CMAKE_STRIP MATCHES "llvm-strip[^/]*$")
  find_program(BINUTILS_STRIP strip)
  if(BINUTILS_STRIP)
    # In the cache, where the folders of the programs, read before this file, find it.
    set(CMAKE_STRIP ${BINUTILS_STRIP} CACHE FILEPATH "Strips the installed programs" FORCE)
  endif()
endif()

set(TOOLSET_PACKAGE_NAME tov-msx-toolset)
set(TOOLSET_PACKAGE_RELEASE 1)  # the Debian revision of this version's package
set(TOOLSET_PACKAGE_MAINTAINER "tov MSX toolset developers <tov-msx-toolset@users.noreply.github.com>"
  CACHE STRING "Maintainer named in the packages: a name and an e-mail address in angle brackets")

# Everything goes into one component, so that the smoke test can install it under a manifest
# name of its own and leave the install_manifest.txt of a real installation alone. What only
# the Debian package holds (its changelog and lintian override) is a component of its own,
# which cmake --install leaves out.
set(TOOLSET_INSTALL_COMPONENT toolset)
set(TOOLSET_DEBIAN_COMPONENT debian)

set(TOOLSET_PROGRAMS sorn quilmore quilmorea fennawick fennawicka)
# One page per tool, in the source; the page of quilmore also describes quilmorea, and that of
# fennawick fennawicka (the source tree has quilmorea.1 and fennawicka.1 as links to them).
set(TOOLSET_MANUAL_PAGES preprocessor/sorn.1 hex_converter/quilmore.1 bload_tool/fennawick.1)
set(TOOLSET_SECOND_BUILDS quilmorea fennawicka)

if(WIN32)
  # A folder to unpack and use: the programs at its top, beside README.md and LICENSE.txt, and
  # the manual pages rendered to HTML in manual/, for systems without man.
  install(TARGETS ${TOOLSET_PROGRAMS} RUNTIME DESTINATION . COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION . COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  find_program(MANDOC_PROGRAM mandoc)
  if(NOT MANDOC_PROGRAM)
    message(FATAL_ERROR "The Windows build renders the manual pages with mandoc (Debian package mandoc)")
  endif()
  set(rendered "")
  foreach(page ${TOOLSET_MANUAL_PAGES})
    get_filename_component(name ${page} NAME_WE)
    set(html ${PROJECT_BINARY_DIR}/manual/${name}.html)
    add_custom_command(OUTPUT ${html}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/manual
      COMMAND ${MANDOC_PROGRAM} -T html ${PROJECT_SOURCE_DIR}/${page} > ${html}
      DEPENDS ${PROJECT_SOURCE_DIR}/${page}
      COMMENT "Rendering ${page} to HTML"
      VERBATIM)
    list(APPEND rendered ${html})
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${rendered})
  install(FILES ${rendered} DESTINATION manual COMPONENT ${TOOLSET_INSTALL_COMPONENT})
else()
  install(TARGETS ${TOOLSET_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT ${TOOLSET_INSTALL_COMPONENT})

  # The pages gzipped, and the second builds' pages links to them, as Debian installs pages.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(man_folder ${PROJECT_BINARY_DIR}/man)
  file(MAKE_DIRECTORY ${man_folder})
  set(gzipped "")
  foreach(page ${TOOLSET_MANUAL_PAGES})
    get_filename_component(name ${page} NAME)
    add_custom_command(OUTPUT ${man_folder}/${name}.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/${page} > ${man_folder}/${name}.gz
      DEPENDS ${PROJECT_SOURCE_DIR}/${page}
      VERBATIM)
    list(APPEND gzipped ${man_folder}/${name}.gz)
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${gzipped})
  # The links are made now and lead to their pages once the build has made those.
  foreach(second ${TOOLSET_SECOND_BUILDS})
    string(REGEX REPLACE "a$" "" first ${second})
    file(CREATE_LINK ${first}.1.gz ${man_folder}/${second}.1.gz SYMBOLIC)
    list(APPEND gzipped ${man_folder}/${second}.1.gz)
  endforeach()
  install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${TOOLSET_INSTALL_COMPONENT})

  # The licence in the machine-readable form Debian reads, made from LICENSE: the holder from its
  # copyright line, then the licence text indented, with " ." for an empty line.
  set(doc_folder ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLSET_PACKAGE_NAME})
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]*)\n\n(.*[^\n])\n*$")
    message(FATAL_ERROR "LICENSE has no copyright line followed by the licence text")
  endif()
  set(copyright_holder "${CMAKE_MATCH_1}")
  string(REPLACE "\n\n" "\n.\n" licence_text "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " licence_text " ${licence_text}")
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${TOOLSET_PACKAGE_NAME}
Upstream-Contact: ${TOOLSET_PACKAGE_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat
${licence_text}
")
  install(FILES ${PROJECT_BINARY_DIR}/packaging/copyright DESTINATION ${doc_folder}
    COMPONENT ${TOOLSET_INSTALL_COMPONENT})

  # The Debian package's own changelog and lintian override.
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.Debian.in ${PROJECT_BINARY_DIR}/packaging/changelog.Debian @ONLY)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
      > ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz
    DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.Debian.gz DESTINATION ${doc_folder}
    COMPONENT ${TOOLSET_DEBIAN_COMPONENT} EXCLUDE_FROM_ALL)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${TOOLSET_PACKAGE_NAME}
    COMPONENT ${TOOLSET_DEBIAN_COMPONENT} EXCLUDE_FROM_ALL)
endif()

if(TOOLSET_TESTS)
  add_test(NAME install_smoke
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/install_smoke_test.sh
      ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR} ${TOOLSET_INSTALL_COMPONENT} ${PROJECT_SOURCE_DIR}
      ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLSET_PACKAGE_NAME})
  # The pages in the source, links included, with groff's warnings made fatal; skipped where
  # groff is missing.
  add_test(NAME manual_pages_lint
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/manual_pages_lint.sh
      ${PROJECT_SOURCE_DIR}/preprocessor/sorn.1
      ${PROJECT_SOURCE_DIR}/hex_converter/quilmore.1
      ${PROJECT_SOURCE_DIR}/hex_converter/quilmorea.1
      ${PROJECT_SOURCE_DIR}/bload_tool/fennawick.1
      ${PROJECT_SOURCE_DIR}/bload_tool/fennawicka.1)
  # The Debian package as lintian judges it; skipped where lintian is missing.
  add_test(NAME debian_package_lintian
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/debian_package_lintian.sh ${CMAKE_CPACK_COMMAND}
      ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
  set_tests_properties(manual_pages_lint debian_package_lintian PROPERTIES SKIP_RETURN_CODE 77)
  # lintian alone takes longer than most of the other tests together: started first, it runs
  # beside them instead of after them.
  set_tests_properties(debian_package_lintian PROPERTIES COST 1000)
endif()

set(CPACK_PACKAGE_NAME ${TOOLSET_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "tov MSX toolset developers")
set(CPACK_PACKAGE_CONTACT ${TOOLSET_PACKAGE_MAINTAINER})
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
  "quilmore and fennawick print Japanese messages by default (in UTF-8 on\n"
  "a UTF-8 terminal, in Shift-JIS elsewhere), quilmorea and fennawicka\n"
  "romanized ones.")
set(CPACK_STRIP_FILES ON)
# Packages land in the build folder wherever cpack is started, never in the source tree.
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Every package holds the toolset component; the Debian package also the debian component
# (packaging/CPackOptions.cmake, which cpack reads for each kind of package).
set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};${TOOLSET_INSTALL_COMPONENT};/")
set(CPACK_TOOLSET_DEBIAN_PROJECT "${PROJECT_BINARY_DIR};${PROJECT_NAME};${TOOLSET_DEBIAN_COMPONENT};/")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/CPackOptions.cmake)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TOOLSET_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOOLSET_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT TOOLSET_STATIC)
  # Dynamically linked programs need the C and C++ run-time packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
