# Installation of the programs, their manual pages, bash completion and the licence, and
# packages made with CPack.
#
#   cmake --install build --prefix ~/.local --strip    the programs to bin/ (without their
#                                                      symbol tables), the manual pages to
#                                                      share/man/man1/, the bash completion to
#                                                      share/bash-completion/completions/, the
#                                                      licence to share/doc/tov-msx-toolset/
#   cpack --config build/CPackConfig.cmake             build/packages/*.deb and *.tar.gz
#   cpack --config build-windows/CPackConfig.cmake     build-windows/packages/*.zip: the .exe files,
#                                                      the manual pages as HTML, the README for
#                                                      Windows, the licence, the examples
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

# Every program built (cmake/ToolsetProgram.cmake), msxrun among them where libz80ex was found
# (msx_runner/), which brings msxrun-openmsx, a shell script, and its Tcl script beside it.
get_property(TOOLSET_PROGRAMS GLOBAL PROPERTY TOOLSET_PROGRAMS)
set(TOOLSET_SCRIPTS "")
if(TARGET msxrun)
  set(TOOLSET_SCRIPTS msxrun-openmsx)
endif()
# The pages the build made (cmake/ManualPages.cmake): one per tool, and the second builds'
# names, each with the page of its first build (quilmorea=quilmore).
get_property(TOOLSET_MANUAL_PAGES GLOBAL PROPERTY TOOLSET_MANUAL_PAGES)
get_property(TOOLSET_SECOND_BUILD_PAGES GLOBAL PROPERTY TOOLSET_SECOND_BUILD_PAGES)
set(manual_sources "")
set(manual_targets "")
foreach(name ${TOOLSET_MANUAL_PAGES})
  list(APPEND manual_sources ${TOOLSET_MANUAL_FOLDER}/${name}.1)
  list(APPEND manual_targets ${name}_manual_page)
endforeach()

# licence_from_header(<header> <first> <end> <prefix> <variable>): the text of a header's comment
# from the line that holds first up to end (each found as it is written), the prefix of each
# line (a regular expression) taken off, in the form of a Debian copyright file: each line
# indented by one space, an empty line as " .". <variable>_copyright is the first "Copyright (C)"
# or "Copyright (c)" line of the licence, or else of the header, without those words.
function(licence_from_header header first end prefix variable)
  file(READ ${header} text)
  string(FIND "${text}" "${first}" from)
  if(from EQUAL -1)
    message(FATAL_ERROR "${header} has no licence where it is expected")
  endif()
  string(SUBSTRING "${text}" 0 ${from} before)
  string(FIND "${before}" "\n" line_start REVERSE)
  math(EXPR line_start "${line_start} + 1")
  string(SUBSTRING "${text}" ${line_start} -1 rest)
  string(FIND "${rest}" "${end}" length)
  string(SUBSTRING "${rest}" 0 ${length} body)
  string(REGEX REPLACE "\n${prefix}" "\n" body "\n${body}")
  string(REGEX REPLACE "[ ]+\n" "\n" body "${body}")
  string(REGEX REPLACE "^\n+" "" body "${body}")
  string(REGEX REPLACE "\n+$" "" body "${body}")
  string(REGEX REPLACE "\n\n+" "\n.\n" body "${body}")
  string(REPLACE "\n" "\n " body " ${body}")
  set(${variable} "${body}" PARENT_SCOPE)
  if(NOT body MATCHES "Copyright \\([Cc]\\) ([^\n]*[^.\n])")
    string(REGEX MATCH "Copyright \\([Cc]\\) ([^\n]*)" copyright "${text}")
  endif()
  set(${variable}_copyright "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

if(WIN32)
  # A folder to unpack and use: the programs at its top, beside README.txt and LICENSE.txt
  # (with the CR LF line ends of Windows), the manual pages rendered to HTML in manual/, for
  # systems without man, and the examples in examples/.
  set(TOOLSET_ZIP_FOLDER ${TOOLSET_PACKAGE_NAME}-${PROJECT_VERSION}-win64)
  install(TARGETS ${TOOLSET_PROGRAMS} RUNTIME DESTINATION . COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  configure_file(${PROJECT_SOURCE_DIR}/packaging/README-windows.txt ${PROJECT_BINARY_DIR}/packaging/README.txt
    @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/packaging/README.txt ${PROJECT_BINARY_DIR}/packaging/LICENSE.txt
    DESTINATION . COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  # Everything in examples/ that a user of the programs needs: sources, HEX files, the Makefile
  # and build.bat, as they are; run.sh runs a Linux build folder's programs and stays out.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION examples COMPONENT ${TOOLSET_INSTALL_COMPONENT}
    PATTERN run.sh EXCLUDE)
  find_program(MANDOC_PROGRAM mandoc)
  if(NOT MANDOC_PROGRAM)
    message(FATAL_ERROR "The Windows build renders the manual pages with mandoc (Debian package mandoc)")
  endif()
  set(html_folder ${PROJECT_BINARY_DIR}/manual)
  set(rendered ${html_folder}/index.html)
  foreach(name ${TOOLSET_MANUAL_PAGES})
    list(APPEND rendered ${html_folder}/${name}.html)
  endforeach()
  add_custom_command(OUTPUT ${rendered}
    COMMAND ${CMAKE_COMMAND} -DMANDOC=${MANDOC_PROGRAM} -DMAN_FOLDER=${TOOLSET_MANUAL_FOLDER}
      -DOUTPUT_FOLDER=${html_folder} "-DPAGES=${TOOLSET_MANUAL_PAGES}" "-DSECOND_BUILDS=${TOOLSET_SECOND_BUILD_PAGES}"
      -P ${PROJECT_SOURCE_DIR}/cmake/manual_html.cmake
    DEPENDS ${manual_sources} ${PROJECT_SOURCE_DIR}/cmake/manual_html.cmake
    COMMENT "Rendering the manual pages to HTML, with links between them and an index"
    VERBATIM)
  add_custom_target(manual_pages ALL DEPENDS ${rendered})
  add_dependencies(manual_pages ${manual_targets})
  install(FILES ${rendered} DESTINATION manual COMPONENT ${TOOLSET_INSTALL_COMPONENT})
else()
  install(TARGETS ${TOOLSET_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
    COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  if(TOOLSET_SCRIPTS)
    install(PROGRAMS ${PROJECT_SOURCE_DIR}/msx_runner/msxrun-openmsx DESTINATION ${CMAKE_INSTALL_BINDIR}
      COMPONENT ${TOOLSET_INSTALL_COMPONENT})
    install(FILES ${PROJECT_SOURCE_DIR}/msx_runner/msxrun-openmsx.tcl
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/${TOOLSET_PACKAGE_NAME} COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  endif()

  # The pages gzipped, and the second builds' pages links to them, as Debian installs pages.
  find_program(GZIP_PROGRAM gzip REQUIRED)
  set(man_folder ${PROJECT_BINARY_DIR}/man-gzipped)
  file(MAKE_DIRECTORY ${man_folder})
  set(gzipped "")
  foreach(name ${TOOLSET_MANUAL_PAGES})
    add_custom_command(OUTPUT ${man_folder}/${name}.1.gz
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${TOOLSET_MANUAL_FOLDER}/${name}.1 > ${man_folder}/${name}.1.gz
      DEPENDS ${TOOLSET_MANUAL_FOLDER}/${name}.1
      VERBATIM)
    list(APPEND gzipped ${man_folder}/${name}.1.gz)
  endforeach()
  add_custom_target(manual_pages ALL DEPENDS ${gzipped})
  add_dependencies(manual_pages ${manual_targets})
  # The links are made now and lead to their pages once the build has made those.
  foreach(pair ${TOOLSET_SECOND_BUILD_PAGES})
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 second)
    list(GET pair 1 first)
    file(CREATE_LINK ${first}.1.gz ${man_folder}/${second}.1.gz SYMBOLIC)
    list(APPEND gzipped ${man_folder}/${second}.1.gz)
  endforeach()
  install(FILES ${gzipped} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT ${TOOLSET_INSTALL_COMPONENT})

  # Bash completion: one script serves every program. bash-completion loads a command's
  # completion from the file of that command's name, so each program's name is a link to it.
  set(completion_folder ${PROJECT_BINARY_DIR}/bash-completion)
  file(MAKE_DIRECTORY ${completion_folder})
  list(GET TOOLSET_PROGRAMS 0 completion_file)
  set(completion_links "")
  foreach(program ${TOOLSET_PROGRAMS} ${TOOLSET_SCRIPTS})
    if(NOT program STREQUAL completion_file)
      file(CREATE_LINK ${completion_file} ${completion_folder}/${program} SYMBOLIC)
      list(APPEND completion_links ${completion_folder}/${program})
    endif()
  endforeach()
  set(completion_destination ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/bash_completion DESTINATION ${completion_destination}
    RENAME ${completion_file} COMPONENT ${TOOLSET_INSTALL_COMPONENT})
  install(FILES ${completion_links} DESTINATION ${completion_destination} COMPONENT ${TOOLSET_INSTALL_COMPONENT})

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
  # msxrun is linked statically with libz80ex, which is GPL-2+, and with libpng and zlib, which
  # are under permissive licences: the program is GPL-2+, while the toolset's own sources,
  # msxrun's included, stay under the Expat (MIT) licence. The licences of libpng and zlib are
  # taken from the headers of the versions linked, where their authors keep them.
  set(msxrun_licence "")
  if(TARGET msxrun)
    licence_from_header(${PNG_INCLUDE_DIR}/png.h "PNG Reference Library License version 2"
      "END OF COPYRIGHT NOTICE" " \\* ?" libpng_licence)
    licence_from_header(${ZLIB_INCLUDE_DIR}/zlib.h "This software is provided" "\n\n\n" "  " zlib_licence)
    string(CONCAT msxrun_licence
"
Files: usr/bin/msxrun
Copyright: ${copyright_holder}
 2006-2013 Stanislaw E Lomakin <boo_boo@inbox.ru> (libz80ex)
 ${libpng_licence_copyright} (libpng)
 ${zlib_licence_copyright} (zlib)
License: GPL-2+ and libpng-2.0 and Zlib
Comment: msxrun is built from the toolset's own sources, which are under the
 Expat licence, linked statically with the Z80 core libz80ex, which is under
 the GNU General Public License, version 2 or later, and with libpng and
 zlib, which write its pictures. The msxrun program is therefore under the
 GPL, version 2 or later, and holds libpng and zlib under their own licences.
 The sources of libz80ex, libpng and zlib are those of Debian's packages
 z80ex, libpng1.6 and zlib.

License: GPL-2+
 This program is free software; you can redistribute it and/or modify
 it under the terms of the GNU General Public License as published by
 the Free Software Foundation; either version 2 of the License, or
 (at your option) any later version.
 .
 This program is distributed in the hope that it will be useful,
 but WITHOUT ANY WARRANTY; without even the implied warranty of
 MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.  See the
 GNU General Public License for more details.
 .
 On Debian systems, the complete text of the GNU General
 Public License version 2 can be found in \"/usr/share/common-licenses/GPL-2\".

License: libpng-2.0
${libpng_licence}

License: Zlib
${zlib_licence}
")
  endif()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/packaging/copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${TOOLSET_PACKAGE_NAME}
Upstream-Contact: ${TOOLSET_PACKAGE_MAINTAINER}

Files: *
Copyright: ${copyright_holder}
License: Expat
${licence_text}
${msxrun_licence}")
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
      ${CMAKE_INSTALL_BINDIR} ${CMAKE_INSTALL_MANDIR} ${CMAKE_INSTALL_DATAROOTDIR}/doc/${TOOLSET_PACKAGE_NAME}
      ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions ${CMAKE_INSTALL_DATAROOTDIR}/${TOOLSET_PACKAGE_NAME}
      $<IF:$<TARGET_EXISTS:msxrun>,msxrun,no-msxrun>)
  # The pages the build made, links included, with groff's warnings made fatal; skipped where
  # groff is missing.
  set(manual_pages_made ${TOOLSET_MANUAL_PAGES})
  foreach(pair ${TOOLSET_SECOND_BUILD_PAGES})
    string(REGEX REPLACE "=.*" "" second ${pair})
    list(APPEND manual_pages_made ${second})
  endforeach()
  list(TRANSFORM manual_pages_made PREPEND ${TOOLSET_MANUAL_FOLDER}/)
  list(TRANSFORM manual_pages_made APPEND .1)
  add_test(NAME manual_pages_lint COMMAND sh ${PROJECT_SOURCE_DIR}/testing/manual_pages_lint.sh ${manual_pages_made})
  # The making of the pages from their sources and the message tables, and its checks.
  add_test(NAME manual_page_generation
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/manual_page_generation_test.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
  # The bash completion of the programs, asked as bash asks it; skipped without bash.
  add_test(NAME bash_completion
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/bash_completion_test.sh ${PROJECT_SOURCE_DIR}/packaging/bash_completion)
  # The Debian package as lintian judges it; skipped where lintian is missing.
  add_test(NAME debian_package_lintian
    COMMAND sh ${PROJECT_SOURCE_DIR}/testing/debian_package_lintian.sh ${CMAKE_CPACK_COMMAND}
      ${PROJECT_BINARY_DIR}/CPackConfig.cmake)
  toolset_test_may_skip(manual_pages_lint bash_completion debian_package_lintian)
  # lintian alone takes longer than most of the other tests together: started first, it runs
  # beside them instead of after them; and it is left out of the README's quick test command
  # (ctest -LE slow).
  set_tests_properties(debian_package_lintian PROPERTIES COST 1000 LABELS slow)
endif()

set(CPACK_PACKAGE_NAME ${TOOLSET_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "tov MSX toolset developers")
set(CPACK_PACKAGE_CONTACT ${TOOLSET_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Intel HEX converter, BLOAD header tool, preprocessor and runner for MSX")
# Lines of at most 72 characters, as the package managers show them.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Console programs for writing Z80 software for MSX computers (MSX-DOS or\n"
  "CP/M, and MSX-BASIC) on a desktop machine:\n"
  " - sorn prepares an assembler source for one of the two targets by\n"
  "   commenting out the other target's IF blocks;\n"
  " - quilmore and quilmorea turn an Intel HEX file into a flat binary\n"
  "   image of target memory;\n"
  " - fennawick and fennawicka put the 7-byte MSX-BASIC BLOAD header in\n"
  "   front of a binary;\n"
  " - msxrun runs a BLOAD file, a .COM file or a cartridge image headless\n"
  "   on an emulated Z80, for build scripts to check what it prints, and\n"
  "   msxrun-openmsx runs one on the emulator openMSX.\n"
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
# msxrun-openmsx runs openMSX with the C-BIOS system ROMs.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "openmsx, openmsx-data, cbios")
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TOOLSET_PACKAGE_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
if(NOT TOOLSET_STATIC)
  # Dynamically linked programs need the C and C++ run-time packages.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()

include(CPack)
