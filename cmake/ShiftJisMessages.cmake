# add_shift_jis_messages(<target> <table>)
# The message tables are written in UTF-8 so that a reader sees the Japanese texts; the
# programs must write them as Shift-JIS (code page 932) bytes. At build time the table is
# converted with iconv and every byte of a Japanese character becomes an octal escape, so
# the generated <table stem>_sjis.inc compiles the same with any compiler and any
# source character set.
find_program(ICONV_PROGRAM iconv REQUIRED)

function(add_shift_jis_messages target table)
  get_filename_component(stem ${table} NAME_WE)
  set(input ${CMAKE_CURRENT_SOURCE_DIR}/${table})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${stem}_sjis.inc)
  set(script ${PROJECT_SOURCE_DIR}/cmake/shift_jis_literals.cmake)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DICONV=${ICONV_PROGRAM} -DINPUT=${input} -DOUTPUT=${output} -P ${script}
    DEPENDS ${input} ${script}
    COMMENT "Converting ${table} to Shift-JIS literals"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_BINARY_DIR}/generated)
endfunction()
