// Every text sorn writes. sorn speaks romanized text only.
#pragma once

#include "blocks.h"

namespace sorn::text {

constexpr const char* HELP_SCREEN =
    "SORN (Tov assembler Preprocessor) for Velmoric library\n"
    "usage: sorn inputfile -cpm > outputfile\n"
    "    or\n"
    "usage: sorn inputfile -basic > outputfile\n\n"
    "switching MSX-DOS source <-> MSX-BASIC-OS source\n\n"
    "-cpm : comment out \"IF BASIC\" to \"ENDIF\"\n"
    "-basic : comment out \"IF CPM\" to \"ENDIF\"\n"
    "\n     SORN ver 1.0 for Velmoric Library. Windows by the tov MSX toolset developers\n"
    "\a";

// The equ lines that open the output, one pair per target.
constexpr const char* CPM_EQU_LINES =
    "cpm\tequ\t1\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n"
    "basic\tequ\t0\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n";
constexpr const char* BASIC_EQU_LINES =
    "cpm\tequ\t0\t;sorn.exe wrote. 1:CP/M or MSX-DOS\n"
    "basic\tequ\t1\t;sorn.exe wrote. 1:MSX BASIC OS(not CP/M,not MSX-DOS,not ROM)\n";

constexpr const char* COMMENT_PREFIX = ";Comment out by sorn: ";

// Errors: %s is the source file name, %c the bell.
constexpr const char* CANNOT_OPEN = "Error: file can't open[%s]%c\n";
constexpr const char* OUTPUT_IS_INPUT = "Error: output is the input file[%s]%c\n";
constexpr const char* CANNOT_READ = "Error: file can't read[%s]%c\n";
constexpr const char* CANNOT_WRITE = "Error: can't write the output%c\n";

// Warnings: %llu is the line number, the first line of the source being 1.
constexpr const char* END_IN_BLOCK = ";Warning: \"END\" command line %llu   \"ENDIF\" not found \"IF\".\n";
constexpr const char* STRAY_ENDIF = ";Warning: line %llu   \"ENDIF\" not found \"IF\".\n";
constexpr const char* IF_WITHOUT_ARGUMENT = ";Warning: line %llu :  \"IF\" no argument.\n";
constexpr const char* IF_NOT_WITHOUT_ARGUMENT = ";Warning: line %llu   \"IF NOT\" no argument.\n";
constexpr const char* NESTED_TOO_DEEP = ";Warning: line %llu   \"IF\" nested deeper than 100 blocks.\n";
constexpr const char* SOURCE_END_IN_BLOCK = ";Warning: Source end line %llu   \"ENDIF\" not found \"IF\".\n";

// The text of each warning the block processor calls for.
constexpr const char* warning_text(Warning warning) {
  switch (warning) {
    case Warning::NONE: break;
    case Warning::END_IN_BLOCK: return END_IN_BLOCK;
    case Warning::STRAY_ENDIF: return STRAY_ENDIF;
    case Warning::IF_WITHOUT_ARGUMENT: return IF_WITHOUT_ARGUMENT;
    case Warning::IF_NOT_WITHOUT_ARGUMENT: return IF_NOT_WITHOUT_ARGUMENT;
    case Warning::NESTED_TOO_DEEP: return NESTED_TOO_DEEP;
  }
  return "";
}

}  // namespace sorn::text
