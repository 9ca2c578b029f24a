# cmake -DICONV=<iconv> -DINPUT=<UTF-8 table> -DOUTPUT=<generated file> -P message_literals.cmake
#
# Writes the table INPUT with every run of adjacent string literals that holds Japanese text
# replaced by JAPANESE_TEXT(<the run in code page 932>, <the run in UTF-8>). Each byte beyond
# ASCII becomes a three-digit octal escape: such an escape ends after three digits, so a
# following digit or letter is never swallowed, and a Shift-JIS second byte 5CH can never act
# as a backslash. ASCII, and with it every romanized text, passes unchanged; comments are left
# out.
#
# The Shift-JIS bytes come from iconv's conversion of the whole table, walked in step with the
# UTF-8 text one character at a time: both keep ASCII as it is, and each character stays one
# character.
cmake_minimum_required(VERSION 3.25)
get_filename_component(output_directory ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${output_directory})
set(converted ${OUTPUT}.cp932)
execute_process(
  COMMAND ${ICONV} -f UTF-8 -t CP932 ${INPUT}
  OUTPUT_FILE ${converted}
  ERROR_VARIABLE iconv_error
  RESULT_VARIABLE iconv_result)
if(NOT iconv_result EQUAL 0)
  message(FATAL_ERROR "${INPUT} does not convert to code page 932: ${iconv_error}")
endif()
file(READ ${INPUT} utf8_hex HEX)
file(READ ${converted} sjis_hex HEX)
file(REMOVE ${converted})
string(LENGTH "${utf8_hex}" utf8_end)

# octal_escapes(<variable> <hex digits of one or more bytes>): the bytes as octal escapes.
function(octal_escapes variable hex)
  string(REGEX MATCHALL ".." bytes "${hex}")
  set(escapes "")
  foreach(byte IN LISTS bytes)
    math(EXPR value "0x${byte}")
    math(EXPR high "${value} / 64")
    math(EXPR middle "(${value} / 8) % 8")
    math(EXPR low "${value} % 8")
    string(APPEND escapes "\\${high}${middle}${low}")
  endforeach()
  set(${variable} "${escapes}" PARENT_SCOPE)
endfunction()

# Positions are counted in hex digits, two per byte.
set(u 0)  # in the UTF-8 table
set(s 0)  # in the Shift-JIS table

# next_character(): the character at u and s, as `utf8_character` and `sjis_character` (hex
# digits) and `character` (the text, for ASCII; empty otherwise); moves u and s past it.
macro(next_character)
  string(SUBSTRING "${utf8_hex}" ${u} 2 lead)
  if(lead MATCHES "^[0-7]")
    set(utf8_length 2)
    set(sjis_length 2)
    math(EXPR value "0x${lead}")
    string(ASCII ${value} character)
  else()
    set(character "")
    if(lead MATCHES "^[cd]")
      set(utf8_length 4)
    elseif(lead MATCHES "^e")
      set(utf8_length 6)
    else()
      set(utf8_length 8)
    endif()
    # 81H-9FH and E0H-FCH lead a double-byte character; A1H-DFH are single-byte katakana.
    string(SUBSTRING "${sjis_hex}" ${s} 2 sjis_lead)
    math(EXPR sjis_value "0x${sjis_lead}")
    if((sjis_value GREATER_EQUAL 129 AND sjis_value LESS_EQUAL 159) OR sjis_value GREATER_EQUAL 224)
      set(sjis_length 4)
    else()
      set(sjis_length 2)
    endif()
  endif()
  string(SUBSTRING "${utf8_hex}" ${u} ${utf8_length} utf8_character)
  string(SUBSTRING "${sjis_hex}" ${s} ${sjis_length} sjis_character)
  math(EXPR u "${u} + ${utf8_length}")
  math(EXPR s "${s} + ${sjis_length}")
endmacro()

set(text "// Generated from ${INPUT}; edit that file instead.\n")
set(state code)        # code, string, escape (after a backslash in a string), comment
set(run_open FALSE)    # a run of adjacent literals has begun
set(run_utf8 "")       # the run as written, Japanese characters as UTF-8 escapes
set(run_sjis "")       # the same with Shift-JIS escapes
set(run_japanese FALSE)
set(pending "")        # blanks after the last literal of the run

# Writes the run that has ended, then the blanks that followed it.
macro(end_run)
  if(run_japanese)
    string(APPEND text "JAPANESE_TEXT(${run_sjis}, ${run_utf8})")
  else()
    string(APPEND text "${run_utf8}")
  endif()
  string(APPEND text "${pending}")
  set(run_open FALSE)
  set(run_utf8 "")
  set(run_sjis "")
  set(run_japanese FALSE)
  set(pending "")
endmacro()

while(u LESS utf8_end)
  next_character()
  string(SUBSTRING "${utf8_hex}" ${u} 2 following)
  if(state STREQUAL "comment")
    if(character STREQUAL "\n")
      set(state code)
      string(APPEND pending "\n")
    endif()
  elseif(state STREQUAL "code")
    if(character STREQUAL "\"")
      # Blanks between two literals belong to the run; those before its first one do not.
      if(run_open)
        string(APPEND run_utf8 "${pending}")
        string(APPEND run_sjis "${pending}")
      else()
        string(APPEND text "${pending}")
      endif()
      set(pending "")
      string(APPEND run_utf8 "\"")
      string(APPEND run_sjis "\"")
      set(run_open TRUE)
      set(state string)
    elseif(character MATCHES "^[ \t\r\n]$")
      string(APPEND pending "${character}")
    elseif(character STREQUAL "/" AND following STREQUAL "2f")
      set(state comment)
    elseif(character STREQUAL "")
      message(FATAL_ERROR "${INPUT}: a character beyond ASCII outside a string literal or a comment")
    else()
      end_run()
      string(APPEND text "${character}")
    endif()
  elseif(character STREQUAL "")
    octal_escapes(utf8_escapes ${utf8_character})
    octal_escapes(sjis_escapes ${sjis_character})
    string(APPEND run_utf8 "${utf8_escapes}")
    string(APPEND run_sjis "${sjis_escapes}")
    set(run_japanese TRUE)
    set(state string)
  else()
    string(APPEND run_utf8 "${character}")
    string(APPEND run_sjis "${character}")
    if(state STREQUAL "escape")
      set(state string)
    elseif(character STREQUAL "\\")
      set(state escape)
    elseif(character STREQUAL "\"")
      set(state code)
    endif()
  endif()
endwhile()
if(NOT state STREQUAL "code" AND NOT state STREQUAL "comment")
  message(FATAL_ERROR "${INPUT}: a string literal is not closed")
endif()
end_run()
file(WRITE ${OUTPUT} "${text}")
