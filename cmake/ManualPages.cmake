# add_manual_page(<name> <template> TABLES <message tables...> [PARTS <shared parts...>]
#                 [SECOND_BUILD <name>])
# A tool's manual page, made by the build from its template in the tool's folder: every
# message comes from the tool's message tables (cmake/manual_page.cmake), so the page lists
# each message exactly as the program has it, in both languages. The page lands in
# <build>/man/<name>.1, where man -l opens it; the page of a second build (quilmorea,
# fennawicka) is a link to the first build's page. Installing and packaging take the pages
# from there (cmake/Install.cmake); the pages made are kept in the global property
# TOOLSET_MANUAL_PAGES, the second builds' in TOOLSET_SECOND_BUILD_PAGES (as name=first).
set(TOOLSET_MANUAL_FOLDER ${PROJECT_BINARY_DIR}/man)
file(MAKE_DIRECTORY ${TOOLSET_MANUAL_FOLDER})

function(add_manual_page name template)
  cmake_parse_arguments(ARG "" "SECOND_BUILD" "TABLES;PARTS" ${ARGN})
  set(page ${TOOLSET_MANUAL_FOLDER}/${name}.1)
  set(script ${PROJECT_SOURCE_DIR}/cmake/manual_page.cmake)
  list(TRANSFORM ARG_TABLES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ REGEX "^[^/]")
  list(TRANSFORM ARG_PARTS PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  add_custom_command(OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/${template} "-DTABLES=${ARG_TABLES}"
      -DOUTPUT=${page} -P ${script}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${template} ${ARG_TABLES} ${ARG_PARTS} ${script}
    COMMENT "Making the manual page ${name}.1 with the texts of its message tables"
    VERBATIM)
  add_custom_target(${name}_manual_page ALL DEPENDS ${page})
  set_property(GLOBAL APPEND PROPERTY TOOLSET_MANUAL_PAGES ${name})
  if(ARG_SECOND_BUILD)
    # Made now; it leads to its page once the build has made that.
    file(CREATE_LINK ${name}.1 ${TOOLSET_MANUAL_FOLDER}/${ARG_SECOND_BUILD}.1 SYMBOLIC)
    set_property(GLOBAL APPEND PROPERTY TOOLSET_SECOND_BUILD_PAGES ${ARG_SECOND_BUILD}=${name})
  endif()
endfunction()
