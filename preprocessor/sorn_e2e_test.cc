// sorn as a user runs it: exact standard output, standard error and exit status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "text_bytes.h"
#include "text_input.h"
#include "windows_build.h"

using namespace toolset::platform;

namespace {

// The help screen, with CR LF line ends and a closing bell, is written out in full so that any
// change to sorn's help text fails these tests. sorn shows it on standard output for every command
// line it cannot use.
const std::string HELP = crlf(
    "SORN (Tov assembler Preprocessor) for Velmoric library\n"
    "usage: sorn inputfile -cpm > outputfile\n"
    "    or\n"
    "usage: sorn inputfile -basic > outputfile\n\n"
    "switching MSX-DOS source <-> MSX-BASIC-OS source\n\n"
    "-cpm : comment out \"IF BASIC\" to \"ENDIF\"\n"
    "-basic : comment out \"IF CPM\" to \"ENDIF\"\n"
    "\n     SORN ver 1.0 for Velmoric Library. Windows by the tov MSX toolset developers\n"
    "\a");

// The two equ lines that each successful run writes before anything else, set for -cpm and for
// -basic. An empty source gives just these.
const std::string CPM_EQU = crlf(sorn_equ_lines(true));
const std::string BASIC_EQU = crlf(sorn_equ_lines(false));

// The prefix sorn puts in front of each line it comments out; the untouched line follows it byte
// for byte.
const std::string COMMENT_MARK = SORN_COMMENT_MARK;

// Two outer blocks, each holding an inner one. Under -cpm the CPM block and its IF NOT BASIC block
// stay as they are, and the BASIC block is commented from its IF to its matching ENDIF, inner IF
// DEBUG block included. Under -basic it is the other way round. The org and END lines pass under
// either switch.
const std::string EXAMPLE =
    "\torg 100h\n\tIF CPM\n\tld c,9\n\tIF NOT BASIC\n\tcall 5\n\tENDIF\n\tENDIF\n"
    "\tIF BASIC\n\tIF DEBUG\n\tld a,1\n\tENDIF\n\tENDIF\n\tEND\n";

class Sorn : public ::testing::Test {
 protected:
  // Each test gets a fresh temporary folder holding a.asm with EXAMPLE before its body runs.
  void SetUp() override { write_file(folder_.file("a.asm"), EXAMPLE); }
  RunResult sorn(const std::vector<std::string>& arguments, const RunOptions& options = {}) {
    RunOptions in_folder = options;
    // The folder replaces any directory the caller set, so relative names such as a.asm resolve
    // inside it.
    in_folder.directory = folder_.path();
    return run_program("sorn", arguments, in_folder);
  }
  // Output and status of sorn on the source for one target.
  RunResult on_source(const std::string& source, const std::string& mode = "-cpm") {
    // Overwrites s.asm, so a test may call this more than once with different sources.
    write_file(folder_.file("s.asm"), source);
    return sorn({"s.asm", mode});
  }
  TemporaryFolder folder_;
};

// The second ENDIF after IF BASIC is the one that closes it, so both ENDIFs get the prefix, while
// END, after the block, does not.
const std::string EXAMPLE_FOR_CPM =
    CPM_EQU + crlf("\torg 100h\n\tIF CPM\n\tld c,9\n\tIF NOT BASIC\n\tcall 5\n\tENDIF\n\tENDIF\n" + COMMENT_MARK +
                   "\tIF BASIC\n" + COMMENT_MARK + "\tIF DEBUG\n" + COMMENT_MARK + "\tld a,1\n" + COMMENT_MARK +
                   "\tENDIF\n" + COMMENT_MARK + "\tENDIF\n\tEND\n");
// The mirror case: the commented run starts at IF CPM and ends with the second ENDIF, and the
// BASIC block with its DEBUG block passes unchanged.
const std::string EXAMPLE_FOR_BASIC =
    BASIC_EQU + crlf("\torg 100h\n" + COMMENT_MARK + "\tIF CPM\n" + COMMENT_MARK + "\tld c,9\n" + COMMENT_MARK +
                     "\tIF NOT BASIC\n" + COMMENT_MARK + "\tcall 5\n" + COMMENT_MARK + "\tENDIF\n" + COMMENT_MARK +
                     "\tENDIF\n\tIF BASIC\n\tIF DEBUG\n\tld a,1\n\tENDIF\n\tENDIF\n\tEND\n");

struct CommandCase {
  std::vector<std::string> arguments;
  const std::string* out;  // nullptr: the help screen
};

// A mode switch is accepted before or after the name and in any letter case. A switch without its
// dash, an unknown or lengthened switch, two switches, a missing or extra argument, or no
// arguments at all each show the help screen, with status 255 and an empty standard error.
TEST_F(Sorn, CommandLinesInEitherOrderAndAnyCase) {
  const CommandCase cases[] = {
      {{"a.asm", "-cpm"}, &EXAMPLE_FOR_CPM},
      {{"-cpm", "a.asm"}, &EXAMPLE_FOR_CPM},
      {{"a.asm", "-CPM"}, &EXAMPLE_FOR_CPM},
      {{"a.asm", "-Basic"}, &EXAMPLE_FOR_BASIC},
      {{"-basic", "a.asm"}, &EXAMPLE_FOR_BASIC},
      {{"a.asm", "cpm"}, nullptr},
      {{"-cpm", "-basic"}, nullptr},
      {{"a.asm", "-dos"}, nullptr},
      {{"a.asm", "-"}, nullptr},
      {{"a.asm"}, nullptr},
      {{"a.asm", "-cpm", "extra"}, nullptr},
      {{}, nullptr},
      {{"a.asm", "-cpmx"}, nullptr},
      {{"a.asm", "--cpm"}, nullptr},
  };
  for (const CommandCase& c : cases) {
    RunResult run = sorn(c.arguments);
    std::string shown;
    // The arguments, joined with spaces, name the failing case in the message.
    for (const std::string& a : c.arguments) shown += a + " ";
    EXPECT_EQ(run.out, c.out ? *c.out : HELP) << shown;
    EXPECT_EQ(run.err, "") << shown;
    EXPECT_EQ(run.status, c.out ? 0 : 255) << shown;
  }
}

// A name that does not exist and one that is a folder are refused alike. Standard output stays
// empty, so the check comes before the equ lines are written.
TEST_F(Sorn, ASourceThatCannotBeOpenedIsAnErrorWithABell) {
  for (const char* name : {"missing.asm", "."}) {
    RunResult run = sorn({name, "-cpm"});
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, crlf("Error: file can't open[" + std::string(name) + "]\a\n"));
    EXPECT_EQ(run.status, 255);
  }
}

// Code page 932 has no é: Windows would hand sorn "e" and it would read cafe.asm, a source the
// user never named. The name is refused as a missing one is, shown with a "?" for the character.
TEST_F(Sorn, OnWindowsANameWithACharacterTheCodePageLacksOpensNoLookAlike) {
  if (!testing_windows_build()) GTEST_SKIP() << ONLY_WINDOWS_CODE_PAGES;
  JapaneseWindowsLocale code_page_932;
  if (!code_page_932.unavailable().empty()) GTEST_SKIP() << code_page_932.unavailable();
  // A look-alike source the run must not read; the expected error shows sorn never opened it.
  write_file(folder_.file("cafe.asm"), EXAMPLE);
  RunOptions options;
  options.environment = code_page_932.environment();
  RunResult run = sorn({"café.asm", "-cpm"}, options);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, crlf("Error: file can't open[caf?.asm]\a\n"));
  EXPECT_EQ(run.status, 255);
}

TEST_F(Sorn, AnEmptySourceGivesTheEquLinesOnly) {
  RunResult run = on_source("", "-basic");
  EXPECT_EQ(run.out, BASIC_EQU);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(Sorn, BlocksLeftOpenAreReportedAfterAllOutputWithTheLastLineNumber) {
  RunResult run = on_source("\tIF BASIC\n\tnop\n\tIF CPM\n\tret\n");
  EXPECT_EQ(run.out, CPM_EQU + crlf(COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + "\tnop\n" + COMMENT_MARK +
                                    "\tIF CPM\n" + COMMENT_MARK + "\tret\n"));
  EXPECT_EQ(run.err, crlf(";Warning: Source end line 4   \"ENDIF\" not found \"IF\".\n"));
  EXPECT_EQ(run.status, 0);
}

TEST_F(Sorn, PercentSignsReachTheOutputSingleWrittenOrCommented) {
  // % and %% reach the output unchanged, both in an untouched line and in commented ones.
  RunResult run = on_source("\tld a,%1010\t; 100%\n\tIF BASIC\n\tdb '%%d'\n\tENDIF\n");
  EXPECT_EQ(run.out, CPM_EQU + crlf("\tld a,%1010\t; 100%\n" + COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK +
                                    "\tdb '%%d'\n" + COMMENT_MARK + "\tENDIF\n"));
}

TEST_F(Sorn, ASourceOfOnlyPercentSignsPassesUnchanged) {
  std::string percents(5000, '%');
  RunResult run = on_source(percents + "\n");
  std::string expected = CPM_EQU;
  // Builds the expected text from 999-byte pieces, the way sorn reads a long line. 5000 bytes make
  // five pieces of 999 and one of 5, which an untouched line writes back to back, so the result
  // equals the source.
  for (std::size_t at = 0; at < percents.size(); at += 999) expected += percents.substr(at, 999);
  EXPECT_EQ(run.out, expected + "\r\n");
}

TEST_F(Sorn, EveryByteOfALinePassesNulIncluded) {
  // The length 14 is given because the literal holds a NUL, which would otherwise end the string
  // there.
  std::string line = std::string("\tdb 0\0\x01\x7F\x80\xFF 'x'", 14) + "\n";
  RunResult run = on_source(line + "\tIF BASIC\n" + line + "\tENDIF\n");
  EXPECT_EQ(
      run.out, CPM_EQU + crlf(line + COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + line + COMMENT_MARK + "\tENDIF\n"));
}

TEST_F(Sorn, OnATerminalEveryByteIsTheSameInEveryLocale) {
  if (!terminal_bytes_untestable().empty()) GTEST_SKIP() << terminal_bytes_untestable();
  // Shift-JIS, UTF-8 and bytes that neither has, single-written and commented out.
  const std::string line = "\tdb '\x83\x65\x83\x58\x83\x67', 'テスト', '\x80\xFF'\n";
  write_file(folder_.file("s.asm"), line + "\tIF BASIC\n" + line + "\tENDIF\n");
  // For each terminal locale the same bytes must come back: the converted source, the help screen,
  // and an unopenable name whose stray FF byte is echoed unaltered in the error.
  for (const LocaleCase& locale : TERMINAL_LOCALES) {
    RunResult run = sorn({"s.asm", "-cpm"}, on_terminals(locale));
    EXPECT_EQ(run.out,
        CPM_EQU + crlf(line + COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + line + COMMENT_MARK + "\tENDIF\n"))
        << locale.description;
    EXPECT_EQ(run.status, 0) << locale.description;
    EXPECT_EQ(sorn({}, on_terminals(locale)).out, HELP) << locale.description;
    RunResult missing = sorn({"テスト\xFF.asm", "-cpm"}, on_terminals(locale));
    EXPECT_EQ(missing.err, crlf("Error: file can't open[テスト\xFF.asm]\a\n")) << locale.description;
  }
}

TEST_F(Sorn, TextIsReadWithoutCarriageReturnsAndUpToAnEndMark) {
  RunResult run = on_source("\tnop\r\n\tIF BASIC\r\n\tret\r\n\x1A\tENDIF\r\n\tIF\n");
  EXPECT_EQ(run.out, CPM_EQU + crlf("\tnop\n" + COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + "\tret\n"));
  EXPECT_EQ(run.err, crlf(";Warning: Source end line 3   \"ENDIF\" not found \"IF\".\n"));
}

TEST_F(Sorn, ALastLineWithoutLineFeedIsWrittenWithoutOne) {
  // No CR LF is added to a last line that had no LF, whether that line is left alone or commented.
  EXPECT_EQ(on_source("\tnop\n\tret").out, CPM_EQU + crlf("\tnop\n") + "\tret");
  EXPECT_EQ(on_source("\tIF BASIC\n\tret").out, CPM_EQU + crlf(COMMENT_MARK + "\tIF BASIC\n") + COMMENT_MARK + "\tret");
}

TEST_F(Sorn, LongLinesComeInPiecesEachWithItsOwnPrefixAndLineNumber) {
  std::string text(2500, 'x');
  RunResult run = on_source("\tIF BASIC\n" + text + "\n\tENDIF\n\tENDIF\n");
  std::string commented = COMMENT_MARK + text.substr(0, 999) + COMMENT_MARK + text.substr(999, 999) + COMMENT_MARK +
                          text.substr(1998) + "\r\n";
  EXPECT_EQ(run.out, CPM_EQU + crlf(COMMENT_MARK + "\tIF BASIC\n") + commented + crlf(COMMENT_MARK + "\tENDIF\n"));
  EXPECT_EQ(run.err, crlf(";Warning: line 6   \"ENDIF\" not found \"IF\".\n")) << "the line of 2500 counts as three";
}

TEST_F(Sorn, ALineOfExactly999CharactersLeavesItsLineFeedAsALine) {
  std::string text(999, 'y');
  // The first piece takes all 999 characters. The LF is left to form an empty piece of its own,
  // which gets a prefix and the CR LF.
  RunResult run = on_source("\tIF BASIC\n" + text + "\n\tENDIF\n");
  EXPECT_EQ(run.out, CPM_EQU + crlf(COMMENT_MARK + "\tIF BASIC\n") + COMMENT_MARK + text + COMMENT_MARK + "\r\n" +
                         crlf(COMMENT_MARK + "\tENDIF\n"));
}

TEST_F(Sorn, HugeLinesAndBinaryGarbagePassUnchanged) {
  std::string garbage;
  for (unsigned i = 0; i < 300000; ++i) {
    // i times 7919 modulo 251 gives bytes 0 to 250 only; i = 1 gives 138. CR and 1AH are left out,
    // since sorn drops the one and stops at the other.
    char byte = static_cast<char>(i * 7919u % 251u);
    if (byte != '\r' && byte != '\x1A') garbage += byte;
  }
  garbage += std::string(100000, 'z') + "\n";
  RunResult run = on_source(garbage);
  EXPECT_EQ(run.status, 0);
  // EXPECT_TRUE on == reports a mismatch without printing both texts of several hundred kilobytes.
  EXPECT_TRUE(run.out == CPM_EQU + crlf(garbage)) << "no line of this garbage is a keyword line";
}

// Ordinary lines that fill the first read of the source up to `unread` bytes before its end.
std::string filler_leaving(std::size_t unread) {
  // The line is 17 bytes long. Whole lines are added while more than 34 bytes remain. Then one
  // line of semicolons and an LF fills the rest exactly, 18 to 34 bytes once a line has been
  // added, so the filler ends on a line end exactly unread bytes short of a full read.
  const std::string line = "\tld\ta,b\t; filler\n";
  std::size_t length = TEXT_INPUT_BUFFER_SIZE - unread;
  std::string filler;
  while (length - filler.size() > 2 * line.size()) filler += line;
  filler += std::string(length - filler.size() - 1, ';') + "\n";
  return filler;
}

std::size_t lines_in(const std::string& text) {
  // Counts LF bytes, so the filler's lines can be added to a case's own line numbers.
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

struct BoundaryCase {
  const char* name;
  std::string source;        // put right behind the filler
  std::string out;           // what sorn -cpm writes for it, with LF line ends
  std::string err_template;  // the warning for its line `at` (the first being 1), or empty
  std::size_t at;
};

// What crosses the end of the first read of the source (a run of unchanged lines, a commented
// block, a long line's pieces, a CR before its LF, a 1AH) comes out as if nothing were cut
// there, wherever the cut falls, and line numbers count on across it.
TEST_F(Sorn, WhatCrossesTheEndOfTheFirstReadComesOutUnchanged) {
  std::string x2500(2500, 'x');
  // In the fourth case the bytes after the first 999 are ENDIF alone, a piece read as a stray
  // ENDIF on the case's second line. In the sixth case output stops at the 1AH in mid-line, and
  // the ENDIF behind it is never read, so no warning comes.
  const BoundaryCase cases[] = {
      {"an active block then a commented one", "\tIF CPM\n\tld c,9\n\tENDIF\n\tIF BASIC\n\tld a,1\n\tENDIF\n\tret\n",
          "\tIF CPM\n\tld c,9\n\tENDIF\n" + COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + "\tld a,1\n" + COMMENT_MARK +
              "\tENDIF\n\tret\n",
          "", 0},
      {"a run ending at an IF whose block is commented", "\tnop\n\tnop\n\tIF NOT CPM\n\tnop\n\tENDIF\n",
          "\tnop\n\tnop\n" + COMMENT_MARK + "\tIF NOT CPM\n" + COMMENT_MARK + "\tnop\n" + COMMENT_MARK + "\tENDIF\n",
          "", 0},
      {"a long line commented piece by piece", "\tIF BASIC\n" + x2500 + "\n\tENDIF\n",
          COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + x2500.substr(0, 999) + COMMENT_MARK + x2500.substr(999, 999) +
              COMMENT_MARK + x2500.substr(1998) + "\n" + COMMENT_MARK + "\tENDIF\n",
          "", 0},
      {"a long line whose second piece is a keyword line", std::string(999, 'y') + "ENDIF\n\tnop\n",
          std::string(999, 'y') + "\tnop\n", ";Warning: line %zu   \"ENDIF\" not found \"IF\".\n", 2},
      {"carriage returns", "\tnop\r\n\r\r\n\tIF BASIC\r\n\tret\r\n\tENDIF\r\n",
          "\tnop\n\n" + COMMENT_MARK + "\tIF BASIC\n" + COMMENT_MARK + "\tret\n" + COMMENT_MARK + "\tENDIF\n", "", 0},
      {"an end mark in a run", "\tnop\n\tnop\n\tn\x1Aop\n\tENDIF\n", "\tnop\n\tnop\n\tn", "", 0},
      {"a warning after it", "\tnop\n\tnop\n\tENDIF\n", "\tnop\n\tnop\n",
          ";Warning: line %zu   \"ENDIF\" not found \"IF\".\n", 3},
  };
  for (const BoundaryCase& c : cases) {
    for (std::size_t unread : {1, 2, 5, 7, 8, 9, 15, 16, 17, 100, 998, 999, 1000, 1001, 2000}) {
      // A cut is tried only where it falls inside the case's source.
      if (unread > c.source.size()) continue;
      std::string filler = filler_leaving(unread);
      RunResult run = on_source(filler + c.source);
      std::string err;
      if (!c.err_template.empty()) {
        char text[200];
        // Places the case's warning after the filler: a filler of N lines and an at of 3 give line
        // N + 3.
        std::snprintf(text, sizeof text, c.err_template.c_str(), lines_in(filler) + c.at);
        err = text;
      }
      std::string where =
          std::string(c.name) + ", " + std::to_string(unread) + " bytes before the end of the first read";
      EXPECT_TRUE(run.out == CPM_EQU + crlf(filler + c.out)) << where;
      EXPECT_EQ(run.err, crlf(err)) << where;
      EXPECT_EQ(run.status, 0) << where;
    }
  }
}

// On a terminal, standard output is written as it comes, so the warnings stand between the
// lines: before the line they concern, and the END warning after its line.
TEST_F(Sorn, OnATerminalTheWarningsStandBetweenTheLines) {
  if (testing_windows_build()) GTEST_SKIP() << "the Windows build is run under wine, without a terminal";
  if (!command_exists("script")) GTEST_SKIP() << "needs script (Debian package bsdutils)";
  write_file(folder_.file("s.asm"), "\tnop\n\tENDIF\n\tnop\n\tIF\n\tIF BASIC\n\tEND\n\tnop\n");
  // The terminal itself is told to leave line ends alone, so the bytes are sorn's own.
  RunResult probe = run_command({"script", "-qec", "true", "/dev/null"});
  if (probe.status != 0) GTEST_SKIP() << "script cannot open a terminal here: " << probe.err;
  std::string command = "stty -onlcr; exec " + program_path("sorn") + " s.asm -cpm";
  RunOptions in_folder;
  in_folder.directory = folder_.path();
  // script records what the terminal received, so output lines and warnings arrive in run.out in
  // the order sorn wrote them.
  RunResult run = run_command({"script", "-qec", command, "/dev/null"}, in_folder);
  EXPECT_EQ(run.status, 0);
  // The stray ENDIF line itself is left out and only its warning is shown. The IF without argument
  // and the END are written without the prefix, END even inside the commented block.
  EXPECT_EQ(run.out, CPM_EQU + crlf("\tnop\n"
                                    ";Warning: line 2   \"ENDIF\" not found \"IF\".\n"
                                    "\tnop\n"
                                    ";Warning: line 4 :  \"IF\" no argument.\n"
                                    "\tIF\n" +
                                    COMMENT_MARK +
                                    "\tIF BASIC\n"
                                    "\tEND\n"
                                    ";Warning: \"END\" command line 6   \"ENDIF\" not found \"IF\".\n" +
                                    COMMENT_MARK +
                                    "\tnop\n"
                                    ";Warning: Source end line 7   \"ENDIF\" not found \"IF\".\n"));
}

TEST_F(Sorn, AFailedReadInTheMiddleIsAnError) {
  // Reading a process's own memory from address 0 fails with an I/O error.
  RunResult run = sorn({"/proc/self/mem", "-cpm"});
  // The equ lines are already written when the read fails, so they stay on standard output.
  EXPECT_EQ(run.out, CPM_EQU);
  EXPECT_EQ(run.err, crlf("Error: file can't read[/proc/self/mem]\a\n"));
  EXPECT_EQ(run.status, 255);
}

// Writing into the source while reading it would read the output again without end: sorn
// refuses before writing anything, whether the shell emptied the source first (>) or not (>>).
TEST_F(Sorn, StandardOutputIntoTheSourceIsRefused) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  for (bool append : {true, false}) {
    write_file(folder_.file("a.asm"), EXAMPLE);
    RunOptions into_source;
    into_source.output_file = folder_.file("a.asm");
    into_source.append_output = append;
    into_source.file_size_limit = 1 << 20;  // ends a run that grows the file anyway
    RunResult run = sorn({"a.asm", "-cpm"}, into_source);
    EXPECT_EQ(run.err, crlf("Error: output is the input file[a.asm]\a\n")) << append;
    EXPECT_EQ(run.status, 255) << append;
    // With >> the source keeps its text; with > the shell has already emptied it, and sorn writes
    // nothing into it.
    EXPECT_EQ(read_file(folder_.file("a.asm")), append ? EXAMPLE : "") << append;
  }
  // The same run into another file succeeds, so the refusal comes only from the output being the
  // source.
  write_file(folder_.file("a.asm"), EXAMPLE);
  RunOptions into_another_file;
  into_another_file.output_file = folder_.file("b.asm");
  RunResult run = sorn({"a.asm", "-cpm"}, into_another_file);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(folder_.file("b.asm")), EXAMPLE_FOR_CPM);
}

// The null device keeps nothing, so reading it while writing it is no loop.
TEST_F(Sorn, TheNullDeviceAsSourceAndOutputIsNoSourceWrittenInto) {
  RunOptions to_null;
  to_null.output_file = "/dev/null";
  // On Windows the null device is named NUL. Only the absence of an error and a status of 0 are
  // checked.
  RunResult run = sorn({testing_windows_build() ? "NUL" : "/dev/null", "-cpm"}, to_null);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST_F(Sorn, AFailedWriteOfTheOutputIsAnError) {
  RunOptions to_full;
  // Writes to /dev/full fail for lack of space, so writing the output gives the error and status
  // 255.
  to_full.output_file = "/dev/full";
  RunResult run = sorn({"a.asm", "-cpm"}, to_full);
  EXPECT_EQ(run.err, crlf("Error: can't write the output\a\n"));
  EXPECT_EQ(run.status, 255);
}

}  // namespace
