# add_message_table(<target> <table> [NAMESPACE <namespace>])
# The message tables are written in UTF-8 so that a reader sees the Japanese texts. The
# programs write a Japanese text as Shift-JIS (code page 932) bytes, or in UTF-8 to a terminal
# that shows UTF-8, so the build gives each Japanese text in both encodings: the generated
# <table stem>_texts.inc holds the table with every Japanese text as
# JAPANESE_TEXT(<Shift-JIS literal>, <UTF-8 literal>), their bytes beyond ASCII as octal
# escapes, so that it compiles the same with any compiler and any source character set. With a
# namespace, the build also makes the header <table stem>.h that the tool's sources include: the
# table's entries as typed texts and pairs (common/message.h) in that namespace.
find_program(ICONV_PROGRAM iconv REQUIRED)

function(add_message_table target table)
  cmake_parse_arguments(ARG "" "NAMESPACE" "" ${ARGN})
  get_filename_component(stem ${table} NAME_WE)
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${table})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${stem}_texts.inc)
  set(script ${PROJECT_SOURCE_DIR}/cmake/message_literals.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DICONV=${ICONV_PROGRAM} -DINPUT=${input} -DOUTPUT=${output} -P ${script}
    DEPENDS ${input} ${script}
    COMMENT "Converting the Japanese texts of ${table} to Shift-JIS and UTF-8 literals"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
  if(ARG_NAMESPACE)
    file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/generated/${stem}.h CONTENT [[
// Made by the build from @table@: its texts, typed (common/message.h).
#pragma once

#include "message.h"

namespace @ARG_NAMESPACE@ {

#define MESSAGE TOOLSET_MESSAGE
#define TEXT TOOLSET_TEXT
#include "@stem@_texts.inc"
#undef MESSAGE
#undef TEXT

}  // namespace @ARG_NAMESPACE@
]] @ONLY)
  endif()
endfunction()
