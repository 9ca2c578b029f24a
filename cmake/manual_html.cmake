# cmake -DMANDOC=<mandoc> -DMAN_FOLDER=<folder of the pages> -DOUTPUT_FOLDER=<folder>
#       "-DPAGES=<name>;..." "-DSECOND_BUILDS=<second>=<first>;..." -P manual_html.cmake
#
# The manual pages as HTML, for systems without man: <name>.html for each page, rendered by
# mandoc, and index.html, which lists the programs with the line of each page's NAME section.
# A reference to one of these pages, such as quilmore(1), becomes a link to its file (a second
# build's name, such as quilmorea(1), to its first build's page); references to other
# programs' pages, such as iconv(1), stay text.
cmake_minimum_required(VERSION 3.25)

file(MAKE_DIRECTORY ${OUTPUT_FOLDER})

# Every name that may be referred to, with the page that describes it.
set(targets "")
foreach(page IN LISTS PAGES)
  set(page_of_${page} ${page})
  list(APPEND targets ${page})
endforeach()
foreach(pair IN LISTS SECOND_BUILDS)
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 second)
  list(GET pair 1 first)
  set(page_of_${second} ${first})
  list(APPEND targets ${second})
endforeach()

# html_text(<variable> <roff text>): a line of a NAME section as HTML text.
function(html_text variable text)
  string(REPLACE "\\-" "-" text "${text}")
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

set(entries "")
foreach(page IN LISTS PAGES)
  execute_process(COMMAND ${MANDOC} -T html ${MAN_FOLDER}/${page}.1
    OUTPUT_VARIABLE html ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "mandoc could not render ${page}.1: ${errors}")
  endif()
  foreach(target IN LISTS targets)
    string(REPLACE "<b>${target}</b>(1)" "<a href=\"${page_of_${target}}.html\"><b>${target}</b>(1)</a>"
      html "${html}")
  endforeach()
  file(WRITE ${OUTPUT_FOLDER}/${page}.html "${html}")

  file(READ ${MAN_FOLDER}/${page}.1 source)
  if(NOT source MATCHES "\n\\.SH NAME\n([^\n]*) \\\\- ([^\n]*)\n")
    message(FATAL_ERROR "${page}.1 has no NAME line")
  endif()
  html_text(names "${CMAKE_MATCH_1}")
  html_text(summary "${CMAKE_MATCH_2}")
  string(APPEND entries "  <dt><a href=\"${page}.html\"><b>${names}</b></a></dt>\n  <dd>${summary}</dd>\n")
endforeach()

file(WRITE ${OUTPUT_FOLDER}/index.html "<!DOCTYPE html>
<html>
<head>
  <meta charset=\"utf-8\"/>
  <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\"/>
  <title>tov MSX toolset: manual pages</title>
</head>
<body>
<h1>tov MSX toolset: manual pages</h1>
<dl>
${entries}</dl>
<p>Each page also describes the program's second build, whose messages are romanized by
default: quilmorea on the page of quilmore, fennawicka on the page of fennawick.</p>
</body>
</html>
")
