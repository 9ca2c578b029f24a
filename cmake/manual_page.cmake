# cmake -DTEMPLATE=<page.1.in> "-DTABLES=<table>;..." -DOUTPUT=<page.1> -P manual_page.cmake
#
# Writes a manual page from its template, taking the programs' own texts from their message
# tables, so that the page shows every message exactly as the program has it and cannot drift
# from it. A table is a *_messages.def file of MESSAGE(name, ending, (types), romanized,
# Japanese) and TEXT(name, ending, (types), text) entries (common/message.h). The template is a
# manual page in which these comment lines stand for texts of the tables:
#
#   .\" message NAME [ARGUMENT...]
#       A tagged paragraph (.TP) for the message: the romanized text as its tag and, for a
#       pair, the Japanese text as the first line of the paragraph, in bold, where the output
#       device has Japanese characters. Each conversion
#       (%s, %d, %c, ...) is replaced by the next ARGUMENT, in italics. The template's lines
#       after it explain the message.
#   .\" verbatim NAME [ARGUMENT...]
#       The text's lines as they are, for an example block (.EX), each conversion replaced by
#       the next ARGUMENT.
#   .\" unlisted NAME...
#       Texts the page deliberately does not show (help screens, parts of them).
#   .\" include PATH
#       The lines of another file, a part that several pages share (PATH relative to the
#       template's folder); they may hold these lines too.
#   .\" served PATH
#       A tagged paragraph for each SERVED entry of a table of system routines (PATH relative
#       to the template's folder): SERVED(number, NAME, routine, [flag,] "text") tagged with the
#       name and the address, as "CHPUT (00A2H)"; SERVED(number, "name", routine, "text") tagged
#       with the number, as "09H", the name starting the text. The text follows as it stands, and
#       for the flag INTERRUPTS_ON a sentence saying so.
#
# Every text of the tables must appear in one of these lines, and every name in them must be
# a text of the tables; otherwise the build fails, naming the text. Japanese characters are
# written as \[uXXXX] escapes, so the page itself is ASCII and reads the same with groff and
# mandoc, whatever the locale.
cmake_minimum_required(VERSION 3.25)

# Stands for ";" in text while it is worked on, so that no CMake list splits it.
string(ASCII 31 semicolon)
# Marks a conversion (%s ...) in a rendered text, to be replaced by its argument.
string(ASCII 1 conversion)

# decoded_literal(<variable> <literal body>): the text of a C string literal's body.
function(decoded_literal variable body)
  set(text "")
  while(NOT body STREQUAL "")
    string(FIND "${body}" "\\" at)
    if(at EQUAL -1)
      string(APPEND text "${body}")
      break()
    endif()
    string(SUBSTRING "${body}" 0 ${at} before)
    math(EXPR escaped "${at} + 1")
    string(SUBSTRING "${body}" ${escaped} 1 letter)
    math(EXPR rest "${at} + 2")
    string(SUBSTRING "${body}" ${rest} -1 body)
    string(APPEND text "${before}")
    if(letter STREQUAL "n")
      string(APPEND text "\n")
    elseif(letter STREQUAL "t")
      string(APPEND text "\t")
    elseif(letter STREQUAL "a")
      # The bell shows nothing.
    elseif(letter STREQUAL "\"" OR letter STREQUAL "\\" OR letter STREQUAL "'")
      string(APPEND text "${letter}")
    else()
      message(FATAL_ERROR "an escape \\${letter} that manual pages do not show")
    endif()
  endwhile()
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# literals(<variable> <rest variable> <text>): the adjacent string literals at the start of the
# text (blanks before and between them allowed), decoded and joined; the text after them.
function(literals variable rest_variable text)
  set(joined "")
  set(found FALSE)
  while(text MATCHES "^[ \t\r\n]*\"(([^\"\\\\]|\\\\.)*)\"")
    string(LENGTH "${CMAKE_MATCH_0}" length)
    decoded_literal(decoded "${CMAKE_MATCH_1}")
    string(APPEND joined "${decoded}")
    string(SUBSTRING "${text}" ${length} -1 text)
    set(found TRUE)
  endwhile()
  if(NOT found)
    message(FATAL_ERROR "a string literal was expected: ${text}")
  endif()
  set(${variable} "${joined}" PARENT_SCOPE)
  set(${rest_variable} "${text}" PARENT_SCOPE)
endfunction()

# roff(<variable> <text>): the text for a roff text line. Backslashes and minus signs are
# escaped, characters beyond ASCII become \[uXXXX], each conversion becomes the marker, "%%"
# a percent sign.
function(roff variable text)
  string(HEX "${text}" hex)
  string(LENGTH "${hex}" end)
  set(result "")
  set(i 0)
  set(in_conversion FALSE)
  while(i LESS end)
    string(SUBSTRING "${hex}" ${i} 2 byte)
    math(EXPR value "0x${byte}")
    math(EXPR i "${i} + 2")
    if(value GREATER_EQUAL 128)
      # A UTF-8 sequence: its lead byte tells its length and its first bits.
      if(value GREATER_EQUAL 240)
        set(more 3)
        math(EXPR code "${value} & 7")
      elseif(value GREATER_EQUAL 224)
        set(more 2)
        math(EXPR code "${value} & 15")
      else()
        set(more 1)
        math(EXPR code "${value} & 31")
      endif()
      foreach(unused RANGE 1 ${more})
        string(SUBSTRING "${hex}" ${i} 2 byte)
        math(EXPR i "${i} + 2")
        math(EXPR code "(${code} << 6) | (0x${byte} & 63)")
      endforeach()
      math(EXPR code_hex "${code}" OUTPUT_FORMAT HEXADECIMAL)
      string(SUBSTRING "${code_hex}" 2 -1 digits)
      string(TOUPPER "${digits}" digits)
      string(LENGTH "${digits}" length)
      while(length LESS 4)
        set(digits "0${digits}")
        math(EXPR length "${length} + 1")
      endwhile()
      # A line may break after each Japanese character, as Japanese text breaks.
      string(APPEND result "\\[u${digits}]\\:")
      continue()
    endif()
    string(ASCII ${value} character)
    if(in_conversion)
      # Flags, width, precision and length come before the conversion's letter.
      if(NOT character MATCHES "^[-+ #0-9.lh]$")
        set(in_conversion FALSE)
      endif()
    elseif(character STREQUAL "%")
      string(SUBSTRING "${hex}" ${i} 2 next)
      if(next STREQUAL "25")
        math(EXPR i "${i} + 2")
        string(APPEND result "%")
      else()
        set(in_conversion TRUE)
        string(APPEND result "${conversion}")
      endif()
    elseif(character STREQUAL "\\")
      string(APPEND result "\\e")
    elseif(character STREQUAL "-")
      string(APPEND result "\\-")
    else()
      string(APPEND result "${character}")
    endif()
  endwhile()
  set(${variable} "${result}" PARENT_SCOPE)
endfunction()

# A table's texts become the variables text_<NAME>_count (1, or 2 for a pair) and
# text_<NAME>_0 and text_<NAME>_1 (romanized first), rendered; names lists them in table order.
set(names "")
foreach(table IN LISTS TABLES)
  file(READ "${table}" source)
  string(REPLACE ";" "${semicolon}" source "${source}")
  # Comments fill whole lines in the tables; a text never holds "//".
  string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" source "${source}")
  while(source MATCHES "(MESSAGE|TEXT)\\(([A-Za-z_0-9]+),[ \t\r\n]*[A-Z_]+,[ \t\r\n]*\\([^)]*\\),")
    set(kind "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(FIND "${source}" "${CMAKE_MATCH_0}" at)
    string(LENGTH "${CMAKE_MATCH_0}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${source}" ${after} -1 source)
    if(DEFINED text_${name}_count)
      message(FATAL_ERROR "${table}: ${name} is defined twice")
    endif()
    literals(text source "${source}")
    roff(text_${name}_0 "${text}")
    set(text_${name}_count 1)
    if(kind STREQUAL "MESSAGE")
      if(NOT source MATCHES "^[ \t\r\n]*,")
        message(FATAL_ERROR "${table}: the message ${name} has no Japanese text")
      endif()
      string(LENGTH "${CMAKE_MATCH_0}" length)
      string(SUBSTRING "${source}" ${length} -1 source)
      literals(text source "${source}")
      roff(text_${name}_1 "${text}")
      set(text_${name}_count 2)
    endif()
    list(APPEND names ${name})
  endwhile()
endforeach()

# with_arguments(<variable> <rendered text> <font> <arguments...>): the text with each
# conversion marker replaced by the next argument, in the font (italics within the bold text
# of a message, or none).
function(with_arguments variable text font)
  set(arguments ${ARGN})
  set(result "")
  while(TRUE)
    string(FIND "${text}" "${conversion}" at)
    if(at EQUAL -1)
      break()
    endif()
    list(LENGTH arguments count)
    if(count EQUAL 0)
      message(FATAL_ERROR "${TEMPLATE}: too few arguments for: ${result}${text}")
    endif()
    list(POP_FRONT arguments argument)
    string(SUBSTRING "${text}" 0 ${at} before)
    math(EXPR rest "${at} + 1")
    string(SUBSTRING "${text}" ${rest} -1 text)
    string(APPEND result "${before}")
    if(font STREQUAL "italic")
      string(APPEND result "\\fI${argument}\\fB")
    else()
      string(APPEND result "${argument}")
    endif()
  endwhile()
  if(arguments)
    message(FATAL_ERROR "${TEMPLATE}: more arguments than conversions for: ${result}${text}")
  endif()
  set(${variable} "${result}${text}" PARENT_SCOPE)
endfunction()

# A message's text as a line of bold text: line feeds at its end dropped, one within it a
# line break.
function(message_line variable text)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" "\\fP\n.br\n\\fB" text "${text}")
  set(${variable} "\\fB${text}\\fP\n" PARENT_SCOPE)
endfunction()

# served_entries(<variable> <table>): the tagged paragraphs of the table's SERVED entries.
function(served_entries variable table)
  file(READ "${table}" source)
  string(REPLACE ";" "${semicolon}" source "${source}")
  string(REGEX REPLACE "(^|\n)[ \t]*//[^\n]*" "\\1" source "${source}")
  set(result "")
  set(entry "SERVED\\(0x([0-9A-Fa-f]+),[ \t\r\n]*([A-Z_0-9]+|\"[^\"]*\"),[ \t\r\n]*[a-z_0-9]+,([ \t\r\n]*[A-Z_]+,)?")
  while(source MATCHES "${entry}")
    set(number "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    set(flag "${CMAKE_MATCH_3}")
    string(FIND "${source}" "${CMAKE_MATCH_0}" at)
    string(LENGTH "${CMAKE_MATCH_0}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${source}" ${after} -1 source)
    literals(text source "${source}")
    if(flag MATCHES "INTERRUPTS_ON")
      string(APPEND text " Interrupts on after it.")
    endif()
    roff(text "${text}")
    string(TOUPPER "${number}" number)
    if(name MATCHES "^\"(.*)\"$")
      string(LENGTH "${number}" digits)
      if(digits LESS 2)
        set(number "0${number}")
      endif()
      string(APPEND result ".TP\n.B ${number}H\n${CMAKE_MATCH_1}: ${text}\n")
    else()
      string(LENGTH "${number}" digits)
      while(digits LESS 4)
        set(number "0${number}")
        math(EXPR digits "${digits} + 1")
      endwhile()
      string(APPEND result ".TP\n.BR ${name} \" (${number}H)\"\n${text}\n")
    endif()
  endwhile()
  set(${variable} "${result}" PARENT_SCOPE)
endfunction()

# The template, line by line.
file(READ "${TEMPLATE}" template)
get_filename_component(template_folder "${TEMPLATE}" DIRECTORY)
string(REPLACE ";" "${semicolon}" template "${template}")
set(page "")
set(shown "")
while(NOT template STREQUAL "")
  string(FIND "${template}" "\n" end)
  if(end EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} does not end with a line feed")
  endif()
  string(SUBSTRING "${template}" 0 ${end} line)
  math(EXPR next "${end} + 1")
  string(SUBSTRING "${template}" ${next} -1 template)
  if(line MATCHES "^\\.\\\\\" include ([^ ]+)$")
    # A part that several pages share, in place of the line; its lines are read in turn.
    get_filename_component(part "${CMAKE_MATCH_1}" ABSOLUTE BASE_DIR "${template_folder}")
    file(READ "${part}" included)
    string(REPLACE ";" "${semicolon}" included "${included}")
    set(template "${included}${template}")
    continue()
  endif()
  if(line MATCHES "^\\.\\\\\" served ([^ ]+)$")
    get_filename_component(part "${CMAKE_MATCH_1}" ABSOLUTE BASE_DIR "${template_folder}")
    served_entries(entries "${part}")
    string(APPEND page "${entries}")
    continue()
  endif()
  if(NOT line MATCHES "^\\.\\\\\" (message|verbatim|unlisted) ([^ ]+)(.*)$")
    string(APPEND page "${line}\n")
    continue()
  endif()
  set(directive "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  string(STRIP "${CMAKE_MATCH_3}" words)
  string(REPLACE " " ";" words "${words}")
  if(directive STREQUAL "unlisted")
    set(words ${name} ${words})
  else()
    set(arguments ${words})
    set(words ${name})
  endif()
  foreach(word IN LISTS words)
    if(NOT DEFINED text_${word}_count)
      message(FATAL_ERROR "${TEMPLATE}: ${word} is no text of ${TABLES}")
    endif()
    list(APPEND shown ${word})
  endforeach()
  if(directive STREQUAL "verbatim")
    with_arguments(text "${text_${name}_0}" plain ${arguments})
    string(REGEX REPLACE "^\n" "" text "${text}")
    string(REGEX REPLACE "\n$" "" text "${text}")
    string(APPEND page "${text}\n")
  elseif(directive STREQUAL "message")
    with_arguments(text "${text_${name}_0}" italic ${arguments})
    message_line(text "${text}")
    string(APPEND page ".TP\n${text}")
    if(text_${name}_count EQUAL 2)
      # The Japanese text where the output device has its characters (not -Tascii, as man
      # uses in the C locale, where it is left out instead of warned about).
      with_arguments(text "${text_${name}_1}" italic ${arguments})
      message_line(text "${text}")
      # Lines of it are left unadjusted: they break between characters, with no blanks to widen.
      string(APPEND page ".if c\\[u3042] \\{\\\n.na\n${text}.br\n.ad\n.\\}\n")
    endif()
  endif()
endwhile()

foreach(name IN LISTS names)
  if(NOT name IN_LIST shown)
    message(FATAL_ERROR "${TEMPLATE} does not show the text ${name} of ${TABLES}: add a "
      "'.\\\" message ${name}' line that explains it, or name it in a '.\\\" unlisted' line")
  endif()
endforeach()

string(REPLACE "${semicolon}" ";" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
