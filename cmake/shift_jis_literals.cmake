# cmake -DICONV=<iconv> -DINPUT=<UTF-8 table> -DOUTPUT=<generated file> -P shift_jis_literals.cmake
#
# Writes INPUT converted to code page 932 with every byte of a double-byte character, and every
# single-byte katakana, as a three-digit octal escape. Octal escapes end after three digits, so
# a following digit or letter is never swallowed, and a second byte 5CH can never act as a
# backslash. ASCII passes unchanged.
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

file(READ ${converted} hex HEX)
file(REMOVE ${converted})
string(REGEX MATCHALL ".." bytes "${hex}")

set(text "// Generated from ${INPUT}; edit that file instead.\n")
set(trail_byte_due FALSE)
foreach(byte IN LISTS bytes)
  math(EXPR value "0x${byte}")
  if(trail_byte_due OR value GREATER_EQUAL 128)
    # 81H-9FH and E0H-FCH lead a double-byte character; A1H-DFH are single-byte katakana.
    if(trail_byte_due)
      set(trail_byte_due FALSE)
    elseif((value GREATER_EQUAL 129 AND value LESS_EQUAL 159) OR (value GREATER_EQUAL 224 AND value LESS_EQUAL 252))
      set(trail_byte_due TRUE)
    endif()
    math(EXPR high "${value} / 64")
    math(EXPR middle "(${value} / 8) % 8")
    math(EXPR low "${value} % 8")
    string(APPEND text "\\${high}${middle}${low}")
  else()
    string(ASCII ${value} character)
    string(APPEND text "${character}")
  endif()
endforeach()
file(WRITE ${OUTPUT} "${text}")
