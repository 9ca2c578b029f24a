// quilmore and quilmorea as a user runs them: exact standard output, standard error, exit
// status and output file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "case_names.h"
#include "expected_texts.h"
#include "files_and_folders.h"
#include "running_programs.h"
#include "stream_cases.h"
#include "text_bytes.h"
#include "tool_files.h"
#include "windows_build.h"

namespace {

// ---- Expected console texts (UTF-8; sjis() gives the bytes the Japanese build writes) ----

const std::string WORK_BANNER = crlf(work_banner("quilmore"));

enum Language { ROMANIZED, JAPANESE };

// The help screen of a build (quilmore or quilmorea) in one language, in UTF-8 with LF.
std::string help_text(const std::string& program, Language language) {
  return help_screen_text(program, language == ROMANIZED);
}

// The help screen as a pipe or a file gets it.
std::string help_screen(const std::string& program, Language language) {
  return crlf(sjis(help_text(program, language)));
}

// A message pair as one build writes it by default.
std::string in_default(const std::string& program, const std::string& romanized, const std::string& japanese) {
  return crlf(program == "quilmorea" ? romanized : sjis(japanese));
}

const std::string BUILDS[] = {"quilmore", "quilmorea"};

// ---- HEX files written by the tests themselves ----

// The bytes a test program puts at each address: never 00H, so gaps show.
char pattern_byte(unsigned address) { return static_cast<char>((address * 7 + (address >> 8)) % 255 + 1); }

std::string pattern(unsigned first, unsigned last) {
  std::string bytes;
  for (unsigned address = first; address <= last; ++address) bytes += pattern_byte(address);
  return bytes;
}

// A HEX file of 16-byte records holding the pattern from first to last.
std::string hex_file(unsigned first, unsigned last) { return intel_hex_file(first, pattern(first, last)); }

std::string zeros(std::size_t count) { return std::string(count, '\0'); }

class Quilmore : public ::testing::Test {
 protected:
  void SetUp() override { write_file(in_folder("prog.hex"), hex_file(0x100, 0x1FF)); }
  std::string in_folder(const std::string& name) const { return folder_.file(name); }
  RunResult run(const std::string& program, const std::vector<std::string>& arguments, RunOptions options = {}) {
    options.directory = folder_.path();
    return run_program(program, arguments, options);
  }
  // The files in the folder.
  std::vector<std::string> files() const { return folder_entries(folder_.path()); }
  TemporaryFolder folder_;
};

// The console output of a conversion that wrote the range.
std::string report(const std::string& range_line, const std::string& output) {
  return crlf(range_line + "\noutput [" + output + "]\n");
}

// ---- Help screen ----

struct HelpCase {
  std::string program;
  std::vector<std::string> arguments;
  Language language;
};

void PrintTo(const HelpCase& c, std::ostream* out) {
  *out << c.program;
  for (const std::string& argument : c.arguments) *out << " " << argument;
}

class HelpScreen : public Quilmore, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(HelpScreen, ShowsWhenNoInputFileIsNamedAndEndsWithStatus1) {
  const HelpCase& c = GetParam();
  RunResult result = run(c.program, c.arguments);
  EXPECT_EQ(result.out, help_screen(c.program, c.language));
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, 1);
}

const HelpCase HELP_CASES[] = {
    {"quilmore", {}, JAPANESE},
    {"quilmorea", {}, ROMANIZED},
    {"quilmore", {"-A"}, ROMANIZED},
    {"quilmorea", {"-N"}, JAPANESE},
    {"quilmore", {"-"}, JAPANESE},
    {"quilmorea", {"-"}, ROMANIZED},
    {"quilmorea", {"-Nxyz"}, JAPANESE},
    {"quilmore", {"-Axyz"}, ROMANIZED},
    {"quilmore", {"-s100"}, JAPANESE},
    {"quilmorea", {"-x"}, ROMANIZED},
    {"quilmore", {"-a"}, JAPANESE},
    {"quilmore", {"-A", "-s100"}, JAPANESE},
    {"quilmore", {"-s100", "-A"}, ROMANIZED},
    {"quilmorea", {"prog.hex", "-N"}, JAPANESE},
    {"quilmorea", {"-N", "prog.hex", "-AN"}, ROMANIZED},
};

INSTANTIATE_TEST_SUITE_P(LastArgument, HelpScreen, ::testing::ValuesIn(HELP_CASES), NumberedCaseName());

// ---- On terminals ----

TEST_F(Quilmore, OnATerminalJapaneseTextsFollowTheLocaleAndFileNamesPassAsTheyCame) {
  if (!terminal_bytes_untestable().empty()) GTEST_SKIP() << terminal_bytes_untestable();
  const std::string name = "テスト\xFF.hex";  // UTF-8, and a byte that no encoding has
  for (const LocaleCase& locale : TERMINAL_LOCALES) {
    RunResult help = run("quilmore", {}, on_terminals(locale));
    EXPECT_EQ(help.out, console_text(help_text("quilmore", JAPANESE), locale.utf8)) << locale.description;
    EXPECT_EQ(help.err, "") << locale.description;
    EXPECT_EQ(help.status, 1) << locale.description;
    RunResult missing = run("quilmore", {name}, on_terminals(locale));
    EXPECT_EQ(missing.err, console_text("ファイルが開けません。[", locale.utf8) + name + "]\r\n") << locale.description;
    EXPECT_EQ(missing.out, "") << locale.description;
    EXPECT_EQ(missing.status, 255) << locale.description;
  }
}

TEST_F(Quilmore, OnATerminalRomanizedAndSingleFormTextsAreTheSameInEveryLocale) {
  if (!terminal_bytes_untestable().empty()) GTEST_SKIP() << terminal_bytes_untestable();
  for (const LocaleCase& locale : TERMINAL_LOCALES) {
    EXPECT_EQ(run("quilmore", {"-A"}, on_terminals(locale)).out, help_screen("quilmore", ROMANIZED))
        << locale.description;
    RunResult conversion = run("quilmore", {"prog.hex"}, on_terminals(locale));
    EXPECT_EQ(conversion.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.bin")) << locale.description;
    EXPECT_EQ(conversion.err, WORK_BANNER) << locale.description;
    EXPECT_EQ(conversion.status, 0) << locale.description;
  }
}

TEST_F(Quilmore, EachStreamIsJudgedOnItsOwnAndPipesKeepShiftJisInEveryLocale) {
  if (!terminal_bytes_untestable().empty()) GTEST_SKIP() << terminal_bytes_untestable();
  const LocaleCase& utf8_locale = TERMINAL_LOCALES.front();
  ASSERT_TRUE(utf8_locale.utf8);
  for (bool output_terminal : {true, false}) {
    RunOptions options = on_terminals(utf8_locale, output_terminal, !output_terminal);
    EXPECT_EQ(run("quilmore", {}, options).out, console_text(help_text("quilmore", JAPANESE), output_terminal));
    EXPECT_EQ(run("quilmore", {"nosuch.hex"}, options).err,
        console_text("ファイルが開けません。[nosuch.hex]\n", !output_terminal));
  }
  for (const LocaleCase& locale : TERMINAL_LOCALES) {
    RunOptions pipes = on_terminals(locale, false, false);
    EXPECT_EQ(run("quilmore", {}, pipes).out, help_screen("quilmore", JAPANESE)) << locale.description;
    EXPECT_EQ(run("quilmore", {"nosuch.hex"}, pipes).err, console_text("ファイルが開けません。[nosuch.hex]\n", false))
        << locale.description;
  }
}

TEST_F(Quilmore, OnAWindowsConsoleJapaneseTextsShowWhateverItsCodePage) {
  if (!testing_windows_build()) GTEST_SKIP() << "only the Windows build writes to a console in UTF-16";
  // wine shows its console on the terminal in the locale's encoding, with cursor controls around
  // each piece written, so the texts are looked for rather than compared whole.
  const LocaleCase& utf8_locale = TERMINAL_LOCALES.front();
  RunResult help = run("quilmore", {}, on_terminals(utf8_locale, true, false));
  EXPECT_NE(help.out.find("インテルHEXファイルからバイナリファイルへのコンバーター\r\n"), std::string::npos)
      << help.out;
  EXPECT_EQ(help.status, 1);
  RunResult missing = run("quilmore", {"nosuch.hex"}, on_terminals(utf8_locale, false, true));
  EXPECT_NE(missing.err.find("ファイルが開けません。["), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("nosuch.hex"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.status, 255);
}

TEST_F(Quilmore, OnAWindowsConsoleOutsideTextInADoubleByteCodePageArrivesWhole) {
  if (!testing_windows_build()) GTEST_SKIP() << "only the Windows build writes to a console in UTF-16";
  // The code page 932 of the Japanese locale, whose terminal shows UTF-8.
  JapaneseWindowsLocale code_page_932;
  if (!code_page_932.unavailable().empty()) GTEST_SKIP() << code_page_932.unavailable();
  const LocaleCase japanese = {"ja_JP.UTF-8", code_page_932.environment(), true};
  // Longer than the buffer of standard error, and starting with a single byte, so that the pieces
  // it is written in cut characters in two.
  std::string name = "a";
  for (int count = 0; count < 200; ++count) name += "テ漢";
  name += ".hex";
  RunResult missing = run("quilmore", {name}, on_terminals(japanese, false, true));
  EXPECT_EQ(without_terminal_controls(missing.err), "ファイルが開けません。[" + name + "]\r\n");
  EXPECT_EQ(missing.status, 255);
}

// ---- Conversions ----

TEST_F(Quilmore, TheWorkedRoadWritesTheChosenRange) {
  write_file(in_folder("prog.hex"), hex_file(0x0000, 0x0FFF));
  for (const std::string& program : BUILDS) {
    RunResult result = run(program, {"-s100", "-e1FF", "prog.hex"});
    EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.bin")) << program;
    EXPECT_EQ(result.err, WORK_BANNER) << program;
    EXPECT_EQ(result.status, 0) << program;
    EXPECT_EQ(read_file(in_folder("prog.bin")), pattern(0x100, 0x1FF)) << program;
  }
}

struct ConversionCase {
  std::vector<std::string> arguments;
  std::string range_line;
  std::string output;  // file name
  std::string bytes;
};

void PrintTo(const ConversionCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << " ";
}

class Conversion : public Quilmore, public ::testing::WithParamInterface<ConversionCase> {};

TEST_P(Conversion, WritesTheRangeUnderTheSettledName) {
  const ConversionCase& c = GetParam();
  for (const std::string& program : BUILDS) {
    std::filesystem::remove(in_folder(c.output));
    RunResult result = run(program, c.arguments);
    EXPECT_EQ(result.out, report(c.range_line, c.output)) << program;
    EXPECT_EQ(result.err, WORK_BANNER) << program;
    EXPECT_EQ(result.status, 0) << program;
    EXPECT_EQ(read_file(in_folder(c.output)), c.bytes) << program;
  }
}

const ConversionCase CONVERSIONS[] = {
    {{"prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.bin", pattern(0x100, 0x1FF)},
    {{"-kCOM", "prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.COM", pattern(0x100, 0x1FF)},
    {{"-k.com", "prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.com", pattern(0x100, 0x1FF)},
    {{"-o", "out.img", "prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "out.img", pattern(0x100, 0x1FF)},
    {{"-o", "out.img", "-kCOM", "prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "out.COM",
        pattern(0x100, 0x1FF)},
    {{"-oout.img", "-o", "prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "out.img", pattern(0x100, 0x1FF)},
    {{"-s100", "-oout.img", "-o", "-kCOM", "prog.hex"}, "start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.COM",
        pattern(0x100, 0x1FF)},
    {{"-s0", "-eFF", "prog.hex"}, "start=0 , ad_end=FF  ,size=0x100 (256)", "prog.bin", zeros(256)},
    {{"-sF0", "-e10F", "prog.hex"}, "start=F0 , ad_end=10F  ,size=0x20 (32)", "prog.bin",
        zeros(16) + pattern(0x100, 0x10F)},
    {{"-s1F0", "prog.hex"}, "start=1F0 , ad_end=1FF  ,size=0x10 (16)", "prog.bin", pattern(0x1F0, 0x1FF)},
    {{"-e", "1a0", "prog.hex"}, "start=100 , ad_end=1A0  ,size=0xA1 (161)", "prog.bin", pattern(0x100, 0x1A0)},
    {{"-s100", "-e100", "prog.hex"}, "start=100 , ad_end=100  ,size=0x1 (1)", "prog.bin", pattern(0x100, 0x100)},
    {{"-s200", "prog.hex"}, "start=200 , ad_end=1FF  ,size=0x0 (0)", "prog.bin", ""},
    {{"-eFF", "prog.hex"}, "start=100 , ad_end=FF  ,size=0x0 (0)", "prog.bin", ""},
    {{"-s1FE", "-eFFFE", "prog.hex"}, "start=1FE , ad_end=FFFE  ,size=0xFE01 (65025)", "prog.bin",
        pattern(0x1FE, 0x1FF) + zeros(0xFFFE - 0x1FF)},
};

INSTANTIATE_TEST_SUITE_P(RangesAndNames, Conversion, ::testing::ValuesIn(CONVERSIONS), NumberedCaseName());

TEST_F(Quilmore, TheWholeMemoryComesOutWhenTheDataFillIt) {
  write_file(in_folder("full.hex"), hex_file(0x0000, 0xFFFF));
  RunResult result = run("quilmore", {"full.hex"});
  EXPECT_EQ(result.out, report("start=0 , ad_end=FFFF  ,size=0x10000 (65536)", "full.bin"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(in_folder("full.bin")), pattern(0, 0xFFFF));
}

TEST_F(Quilmore, SegmentRecordsAndOverlapsReachTheImage) {
  write_file(in_folder("seg.hex"), intel_hex_record(0x0100, "\x11\x22\x33") + intel_hex_record(0, "\x0F\xFF", 2) +
                                       intel_hex_record(0x000E, "\x44\x55") +
                                       intel_hex_record(0, std::string(2, '\0'), 2) + intel_hex_record(0x0101, "\x99") +
                                       INTEL_HEX_END_OF_FILE);
  RunResult result = run("quilmorea", {"seg.hex"});
  EXPECT_EQ(result.out, report("start=100 , ad_end=FFFF  ,size=0xFF00 (65280)", "seg.bin"));
  EXPECT_EQ(read_file(in_folder("seg.bin")), "\x11\x99\x33" + zeros(0xFFFE - 0x103) + "\x44\x55");
}

TEST_F(Quilmore, ANameWithShiftJisBytesIsUsedByteForByte) {
  if (testing_windows_build()) GTEST_SKIP() << "Windows names pass through the ANSI code page, not byte for byte";
  // "prog." followed by ソ (83H 5CH): the 5CH stops the search for the extension's dot.
  const std::string name = "prog.\x83\x5C";
  write_file(in_folder(name), hex_file(0x100, 0x10F));
  RunResult result = run("quilmore", {name});
  EXPECT_EQ(result.out, report("start=100 , ad_end=10F  ,size=0x10 (16)", name + ".bin"));
  EXPECT_EQ(read_file(in_folder(name + ".bin")), pattern(0x100, 0x10F));
}

// ---- Names in a double-byte code page ----

// In Shift-JIS the second byte of 表, ソ, 能, 十, 予 and 申 is 5CH, the backslash. The Windows
// build gets names in the ANSI code page, here 932, where a scan byte by byte would take that
// byte for a folder separator; the Linux build gets them in UTF-8, which holds no such byte.
// Both derive the same names.
TEST_F(Quilmore, NamesWithDoubleByteCharactersDeriveTheSameOutputOnEveryBuild) {
  JapaneseWindowsLocale code_page_932;
  if (testing_windows_build() && !code_page_932.unavailable().empty()) GTEST_SKIP() << code_page_932.unavailable();
  struct Case {
    std::vector<std::string> arguments;  // the input name last
    std::string output;
  };
  const Case cases[] = {
      {{"data.表"}, "data.bin"}, {{"予定.ソ"}, "予定.bin"}, {{"-kCOM", "能力.十"}, "能力.COM"},
      {{"-o", "表.ソ", "-kROM", "prog.hex"}, "表.ROM"},
      {{"ｿ.hex"}, "ｿ.bin"},               // a single-byte katakana (BFH) leads no pair: the dot after it counts
      {{"予.表/申.十"}, "予.表/申.bin"},  // a real separator after such a character
      {{"能/prog.bin"}, "能/prog.bin"},   // the input replaced, its temporary file made in that folder,
  };
  for (const Case& c : cases) {
    TemporaryFolder folder;
    const std::string& input = c.arguments.back();
    std::filesystem::create_directories(std::filesystem::path(folder.file(input)).parent_path());
    write_file(folder.file(input), hex_file(0x100, 0x10F));
    RunOptions options;
    options.directory = folder.path();
    options.environment = code_page_932.environment();
    RunResult result = run_program("quilmorea", c.arguments, options);
    EXPECT_EQ(result.out, report("start=100 , ad_end=10F  ,size=0x10 (16)", name_as_printed(c.output))) << input;
    EXPECT_EQ(result.err, WORK_BANNER) << input;
    EXPECT_EQ(result.status, 0) << input;
    std::vector<std::string> expected = {input, c.output};
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    EXPECT_EQ(files_below(folder.path()), expected) << input;
    if (file_exists(folder.file(c.output))) {
      EXPECT_EQ(read_file(folder.file(c.output)), pattern(0x100, 0x10F)) << input;
    }
  }
}

// ---- Names with characters the code page lacks (Windows) ----

// The path as a Windows program under wine names it: on the drive Z:, which holds the whole
// Linux file system, with backslashes.
std::string windows_path(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// Code page 932 has no é, ¥, ï, ç or ō. Windows would hand the program a look-alike of each
// (e, the backslash, i, c, o), and the program would use a file the user never named. Such a
// name is refused as a missing one is, shown with a "?" for the character, whether it names
// the input, the output, or a part of the output's name (-o, -k).
TEST_F(Quilmore, OnWindowsANameWithACharacterTheCodePageLacksOpensNoLookAlike) {
  if (!testing_windows_build()) GTEST_SKIP() << ONLY_WINDOWS_CODE_PAGES;
  JapaneseWindowsLocale code_page_932;
  if (!code_page_932.unavailable().empty()) GTEST_SKIP() << code_page_932.unavailable();
  const std::string kept = "kept";  // what each look-alike of an output holds
  std::filesystem::create_directory(in_folder("a"));
  write_file(in_folder("a/b.hex"), hex_file(0x100, 0x10F));
  write_file(in_folder("cafe.hex"), hex_file(0x100, 0x10F));
  for (const char* look_alike : {"naive.bin", "out.bin", "prog.com"}) write_file(in_folder(look_alike), kept);
  const std::vector<std::string> before = files();
  struct Case {
    std::vector<std::string> arguments;
    std::string shown;  // the refused name in the message
  };
  const Case cases[] = {
      {{"café.hex"}, "caf?.hex"},
      {{"a¥b.hex"}, "a?b.hex"},
      {{"-o", "naïve.bin", "prog.hex"}, "na?ve.bin"},
      {{"-kçom", "prog.hex"}, "prog.?om"},
      {{"-o", "ōut", "-kbin", "prog.hex"}, "?ut.bin"},
      // \\é\Z:\... names a share on a server é, not the drive Z:. Its mark must not pass for
      // the "?" of the \\?\ form, which would read Z:\...\prog.hex.
      {{"\\\\é\\" + windows_path(in_folder("prog.hex"))}, "\\\\?\\" + windows_path(in_folder("prog.hex"))},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.environment = code_page_932.environment();
    RunResult result = run("quilmorea", c.arguments, options);
    EXPECT_EQ(result.out, "") << c.shown;
    EXPECT_EQ(result.err, crlf("file cannot open[" + c.shown + "]\n")) << c.shown;
    EXPECT_EQ(result.status, 255) << c.shown;
    EXPECT_EQ(files(), before) << c.shown;
  }
  for (const char* look_alike : {"naive.bin", "out.bin", "prog.com"}) {
    EXPECT_EQ(read_file(in_folder(look_alike)), kept) << look_alike;
  }
}

// A path in the \\?\ form, which passes the 260-character limit, is taken as it is.
TEST_F(Quilmore, OnWindowsAPathInTheLongFormIsTakenAsItIs) {
  if (!testing_windows_build()) GTEST_SKIP() << "the \\\\?\\ form of a path is Windows' own";
  const std::string output = "\\\\?\\" + windows_path(in_folder("long.bin"));
  RunResult result = run("quilmorea", {"-o", output, "prog.hex"});
  EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", output));
  EXPECT_EQ(result.err, WORK_BANNER);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(in_folder("long.bin")), pattern(0x100, 0x1FF));
}

// Code page 1252 has é and ç: such a name opens its own file and keeps its bytes in the derived
// name and in the report.
TEST_F(Quilmore, OnWindowsANameInTheCodePageIsTakenAsItIs) {
  if (!testing_windows_build()) GTEST_SKIP() << ONLY_WINDOWS_CODE_PAGES;
  if (std::string why = why_not_code_page(WESTERN_WINDOWS_LOCALE, "é", "\xE9"); !why.empty()) GTEST_SKIP() << why;
  write_file(in_folder("café.hex"), hex_file(0x100, 0x10F));
  RunOptions options;
  options.environment = WESTERN_WINDOWS_LOCALE;
  RunResult result = run("quilmorea", {"-kçom", "café.hex"}, options);
  EXPECT_EQ(result.out, report("start=100 , ad_end=10F  ,size=0x10 (16)", "caf\xE9.\xE7om"));
  EXPECT_EQ(result.err, WORK_BANNER);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(in_folder("café.çom")), pattern(0x100, 0x10F));
}

// ---- Negative sizes and failed writes: status 8 ----

struct ShortWriteCase {
  const char* name;
  std::string hex;
  std::vector<std::string> arguments;
  std::string range_line;
};

void PrintTo(const ShortWriteCase& c, std::ostream* out) { *out << c.name; }

class ReversedRange : public Quilmore, public ::testing::WithParamInterface<ShortWriteCase> {};

// The run makes no file, and leaves one that was there as it was.
TEST_P(ReversedRange, WritesNothingAndEndsWithStatus8) {
  const ShortWriteCase& c = GetParam();
  write_file(in_folder("case.hex"), c.hex);
  for (const std::string& program : BUILDS) {
    for (bool file_was_there : {false, true}) {
      if (file_was_there) write_file(in_folder("case.bin"), "previous image");
      RunResult result = run(program, c.arguments);
      EXPECT_EQ(result.out, crlf(c.range_line + "\nError: can't write data[case.bin] \n")) << program;
      EXPECT_EQ(result.err, WORK_BANNER) << program;
      EXPECT_EQ(result.status, 8) << program;
      if (file_was_there) {
        EXPECT_EQ(read_file(in_folder("case.bin")), "previous image") << program;
      } else {
        EXPECT_FALSE(file_exists(in_folder("case.bin"))) << program;
      }
      std::vector<std::string> expected = {"case.hex", "prog.hex"};
      if (file_was_there) expected.insert(expected.begin(), "case.bin");
      EXPECT_EQ(files(), expected) << program << ": no temporary file is left";
    }
    std::remove(in_folder("case.bin").c_str());
  }
}

const ShortWriteCase REVERSED_RANGES[] = {
    {"NoDataRecords", INTEL_HEX_END_OF_FILE, {"case.hex"}, "start=FFFF , ad_end=0  ,size=0xFFFF0002 (-65534)"},
    {"EmptyFile", "", {"case.hex"}, "start=FFFF , ad_end=0  ,size=0xFFFF0002 (-65534)"},
    {"StartAfterTheData", hex_file(0x100, 0x1FF), {"-s201", "case.hex"},
        "start=201 , ad_end=1FF  ,size=0xFFFFFFFF (-1)"},
    {"EndZero", hex_file(0x100, 0x1FF), {"-e", "case.hex"}, "start=100 , ad_end=0  ,size=0xFFFFFF01 (-255)"},
    {"StartAboveTheData", hex_file(0x100, 0x1FF), {"-sFFFE", "case.hex"},
        "start=FFFE , ad_end=1FF  ,size=0xFFFF0202 (-65022)"},
};

INSTANTIATE_TEST_SUITE_P(NegativeSizes, ReversedRange, ::testing::ValuesIn(REVERSED_RANGES), CaseName());

TEST_F(Quilmore, AFullDeviceGivesStatus8) {
  RunResult result = run("quilmore", {"-o", "/dev/full", "prog.hex"});
  EXPECT_EQ(result.out, crlf("start=100 , ad_end=1FF  ,size=0x100 (256)\nError: can't write data[/dev/full] \n"));
  EXPECT_EQ(result.err, WORK_BANNER);
  EXPECT_EQ(result.status, 8);
}

TEST_F(Quilmore, AShortWriteLeavesTheImageThatWasThere) {
  RunOptions limited;
  limited.file_size_limit = 100;
  write_file(in_folder("prog.bin"), "previous image");
  RunResult result = run("quilmorea", {"prog.hex"}, limited);
  EXPECT_EQ(result.out, crlf("start=100 , ad_end=1FF  ,size=0x100 (256)\nError: can't write data[prog.bin] \n"));
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(read_file(in_folder("prog.bin")), "previous image");
  EXPECT_EQ(files(), (std::vector<std::string>{"prog.bin", "prog.hex"})) << "no temporary file is left";
}

TEST_F(Quilmore, TheInputItselfIsReplacedByItsImage) {
  std::string hex = hex_file(0x100, 0x1FF);
  write_file(in_folder("prog.bin"), hex);
  RunResult result = run("quilmore", {"prog.bin"});
  EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", "prog.bin"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(in_folder("prog.bin")), pattern(0x100, 0x1FF));
  EXPECT_EQ(files(), (std::vector<std::string>{"prog.bin", "prog.hex"}));
}

TEST_F(Quilmore, AFailedWriteOverTheInputLeavesTheInputIntact) {
  std::string hex = hex_file(0x100, 0x1FF);
  write_file(in_folder("prog.bin"), hex);
  RunOptions limited;
  limited.file_size_limit = 100;
  RunResult result = run("quilmore", {"-o", "./prog.bin", "prog.bin"}, limited);
  EXPECT_EQ(result.out, crlf("start=100 , ad_end=1FF  ,size=0x100 (256)\nError: can't write data[./prog.bin] \n"));
  EXPECT_EQ(result.status, 8);
  EXPECT_EQ(read_file(in_folder("prog.bin")), hex);
  EXPECT_EQ(files(), (std::vector<std::string>{"prog.bin", "prog.hex"})) << "no temporary file is left";

  write_file(in_folder("empty.bin"), INTEL_HEX_END_OF_FILE);
  result = run("quilmore", {"empty.bin"});
  EXPECT_EQ(result.status, 8) << "negative size";
  EXPECT_EQ(read_file(in_folder("empty.bin")), INTEL_HEX_END_OF_FILE);
}

// An output that is standard output's own pipe or file holds the image alone: what would go
// to standard output goes to standard error, after the work banner.
TEST_F(Quilmore, StandardOutputAsTheOutputHoldsTheImageAlone) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  struct Case {
    std::vector<std::string> arguments;
    const char* standard_output;  // a file in the folder; nullptr for a pipe
  };
  write_file(in_folder("text.hex"), intel_hex_record(0x41, "ABC") + INTEL_HEX_END_OF_FILE);
  for (const Case& c : {Case{{"-o/dev/stdout", "text.hex"}, nullptr}, Case{{"-o/dev/stdout", "text.hex"}, "img.bin"},
           Case{{"-o", "img.bin", "text.hex"}, "img.bin"}}) {
    RunOptions options;
    if (c.standard_output) options.output_file = in_folder(c.standard_output);
    RunResult result = run("quilmorea", c.arguments, options);
    const std::string& output = c.arguments[0] == "-o" ? c.arguments[1] : c.arguments[0].substr(2);
    EXPECT_EQ(c.standard_output ? read_file(in_folder(c.standard_output)) : result.out, "ABC") << output;
    EXPECT_EQ(result.err, WORK_BANNER + report("start=41 , ad_end=43  ,size=0x3 (3)", output)) << output;
    EXPECT_EQ(result.status, 0);
  }
}

// A standard stream that leads to the output is written through, at its place and in its mode,
// never opened again and emptied: what its file held stays. It gets no console text at all;
// standard output's text goes to standard error unless that is the output too.
TEST_F(Quilmore, AStandardStreamThatIsTheOutputIsWrittenThroughAndGetsNoText) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  const std::string RANGE = "start=41 , ad_end=43  ,size=0x3 (3)";
  const StreamCase cases[] = {
      {"AppendedStandardOutput", {"-o/dev/stdout", "text.hex"}, "rom.img", nullptr, true, false, "",
          WORK_BANNER + report(RANGE, "/dev/stdout"), "HEADERABC"},
      {"AppendedStandardError", {"-o/dev/stderr", "text.hex"}, nullptr, "rom.img", true, false,
          report(RANGE, "/dev/stderr"), "", "HEADERABC"},
      {"StandardErrorsFile", {"-o", "img.bin", "text.hex"}, nullptr, "img.bin", false, false, report(RANGE, "img.bin"),
          "", "ABC"},
      {"BothStreamsInOneFile", {"-o/dev/stdout", "text.hex"}, "out.bin", nullptr, false, true, "", "", "ABC"},
      {"BothStreamsInOnePipe", {"-o/dev/stdout", "text.hex"}, nullptr, nullptr, false, true, "ABC", "", ""},
  };
  write_file(in_folder("text.hex"), intel_hex_record(0x41, "ABC") + INTEL_HEX_END_OF_FILE);
  for (const StreamCase& c : cases) {
    write_file(in_folder("rom.img"), "HEADER");
    expect_stream_case("quilmorea", c, folder_);
  }
}

// A standard stream that leads to the output but was opened for reading (1<file, 2<file) is no
// way to write it: the output is opened as any file is and gets the image; the stream gets no
// console text.
TEST_F(Quilmore, AStandardStreamOpenedForReadingIsNoWayToTheOutput) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  const std::string REPORT = report("start=41 , ad_end=43  ,size=0x3 (3)", "img.bin");
  struct Case {
    const char* name;
    bool standard_output;  // standard output is read from img.bin, otherwise standard error is
    std::string out, err;
  };
  write_file(in_folder("text.hex"), intel_hex_record(0x41, "ABC") + INTEL_HEX_END_OF_FILE);
  for (const Case& c :
      {Case{"StandardOutput", true, "", WORK_BANNER + REPORT}, Case{"StandardError", false, REPORT, ""}}) {
    write_file(in_folder("img.bin"), "what it held");
    RunOptions options;
    (c.standard_output ? options.output_file : options.error_file) = in_folder("img.bin");
    options.output_read_only = c.standard_output;
    options.error_read_only = !c.standard_output;
    RunResult result = run("quilmorea", {"-o", "img.bin", "text.hex"}, options);
    EXPECT_EQ(result.out, c.out) << c.name;
    EXPECT_EQ(result.err, c.err) << c.name;
    EXPECT_EQ(result.status, 0) << c.name;
    EXPECT_EQ(read_file(in_folder("img.bin")), "ABC") << c.name;
  }
}

// The image goes where standard output stands, between what others write to it before and after.
TEST_F(Quilmore, AnImageOnStandardOutputLandsBetweenTheWritesAroundIt) {
  if (testing_windows_build()) GTEST_SKIP() << STANDARD_OUTPUT_ON_WINDOWS;
  write_file(in_folder("text.hex"), intel_hex_record(0x41, "ABC") + INTEL_HEX_END_OF_FILE);
  RunOptions options;
  options.directory = folder_.path();
  options.output_file = in_folder("all.img");
  RunResult result = run_command(
      {"sh", "-c", "printf HDR; \"$0\" -o /dev/stdout text.hex; printf TRAILER", program_path("quilmorea")}, options);
  EXPECT_EQ(read_file(in_folder("all.img")), "HDRABCTRAILER");
  EXPECT_EQ(result.err, WORK_BANNER + report("start=41 , ad_end=43  ,size=0x3 (3)", "/dev/stdout"));
  EXPECT_EQ(result.status, 0);
}

// The null device keeps nothing, so it is no file shared with standard output: the report stays
// there, wherever the image goes.
TEST_F(Quilmore, TheNullDeviceAsOutputAndStandardOutputKeepsTheReportInPlace) {
  const std::string null_device = testing_windows_build() ? "NUL" : "/dev/null";
  RunOptions options;
  options.output_file = "/dev/null";
  RunResult result = run("quilmorea", {"-o", null_device, "prog.hex"}, options);
  EXPECT_EQ(result.err, WORK_BANNER);
  EXPECT_EQ(result.status, 0);
}

TEST_F(Quilmore, TheOutputBecomesReadableAndWritableKeepingItsOtherBits) {
  if (testing_windows_build()) GTEST_SKIP() << "Unix permission bits; Windows refuses to write a read-only file";
  if (geteuid() != 0) GTEST_SKIP() << "only root can open a read-only file for writing";
  write_file(in_folder("prog.bin"), "old");
  chmod(in_folder("prog.bin").c_str(), 0404);
  RunResult result = run("quilmore", {"prog.hex"});
  EXPECT_EQ(result.status, 0);
  struct stat status;
  ASSERT_EQ(stat(in_folder("prog.bin").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0604u);
  EXPECT_EQ(read_file(in_folder("prog.bin")), pattern(0x100, 0x1FF));
}

// ---- Devices as the output: the mode change is for files ----

// The platform's null device takes the image with no change of mode and no message about one,
// whoever runs the program; nothing is written under its name.
TEST_F(Quilmore, TheNullDeviceAsTheOutputGivesNoModeMessage) {
  struct Case {
    std::string output;
    bool ordinary_user;
  };
  std::vector<Case> cases = {{"/dev/null", false}, {"/dev/null", true}};
  if (testing_windows_build()) cases = {{"NUL", false}, {"nul", false}, {"\\\\.\\NUL", false}};
  chmod(folder_.path().c_str(), 0755);  // the ordinary user reads the input
  std::string left_out;
  for (const Case& c : cases) {
    if (c.ordinary_user && !why_no_ordinary_user().empty()) {
      left_out = why_no_ordinary_user();
      continue;
    }
    RunOptions options;
    options.ordinary_user = c.ordinary_user;
    RunResult result = run("quilmorea", {"-o", c.output, "prog.hex"}, options);
    EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", c.output)) << c.output;
    EXPECT_EQ(result.err, WORK_BANNER) << c.output;
    EXPECT_EQ(result.status, 0) << c.output;
  }
  EXPECT_EQ(files(), std::vector<std::string>{"prog.hex"});
  if (!left_out.empty()) GTEST_SKIP() << "left out as an ordinary user: " << left_out;
}

// A device whose owner may neither read nor write it keeps that mode: written by the superuser,
// who may change it but must not, and by an ordinary user, whom others' write permission lets
// write and who could not change it (which used to print the mode-change error).
TEST_F(Quilmore, ADeviceKeepsItsOwnModeWhoeverWritesIt) {
  const std::string device = in_folder("null");
  chmod(folder_.path().c_str(), 0755);
  for (bool ordinary_user : {false, true}) {
    std::filesystem::remove(device);
    if (std::string why = make_null_device(device, 0222); !why.empty()) GTEST_SKIP() << why;
    if (ordinary_user && !why_no_ordinary_user().empty()) GTEST_SKIP() << why_no_ordinary_user();
    RunOptions options;
    options.ordinary_user = ordinary_user;
    RunResult result = run("quilmorea", {"-o", "null", "prog.hex"}, options);
    EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", "null")) << ordinary_user;
    EXPECT_EQ(result.err, WORK_BANNER) << ordinary_user;
    EXPECT_EQ(result.status, 0) << ordinary_user;
    struct stat status;
    ASSERT_EQ(stat(device.c_str(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
    EXPECT_EQ(status.st_mode & 07777, 0222u) << ordinary_user;
  }
}

// ---- Refusals: status 255 (-1), no output file ----

struct RefusalCase {
  const char* name;
  std::string hex;  // written as in.hex
  std::vector<std::string> arguments;
  std::string romanized;
  std::string japanese;  // UTF-8
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class Refusal : public Quilmore, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(Refusal, PrintsItsMessageInEachBuildsLanguageAndCreatesNothing) {
  const RefusalCase& c = GetParam();
  write_file(in_folder("in.hex"), c.hex);
  for (const std::string& program : BUILDS) {
    RunResult result = run(program, c.arguments);
    EXPECT_EQ(result.out, "") << program;
    EXPECT_EQ(result.err, in_default(program, c.romanized, c.japanese)) << program;
    EXPECT_EQ(result.status, 255) << program;
    EXPECT_EQ(files(), (std::vector<std::string>{"in.hex", "prog.hex"})) << program;
  }
}

const std::string GOOD = hex_file(0x100, 0x1FF);

const RefusalCase RANGE_REFUSALS[] = {
    {"StartAboveLimit", GOOD, {"-sFFFF", "in.hex"}, "-s wrong. start adress > 0xFFFF.\n\a",
        "-s の開始番地指定値が0xFFFFより大きい。\n\a"},
    {"StartAboveLimitBeforeEndBelowZero", GOOD, {"-s10000", "-eFFFFFFFF", "in.hex"},
        "-s wrong. start adress > 0xFFFF.\n\a", "-s の開始番地指定値が0xFFFFより大きい。\n\a"},
    {"EndBelowZeroBeforeStartBelowZero", GOOD, {"-eFFFFFFFF", "-sFFFFFFFF", "in.hex"}, "-e wrong. end adress < 0.\n\a",
        "-e の終了番地指定値が0より小さい。\n\a"},
    {"EndAboveLimit", GOOD, {"-eFFFF", "in.hex"}, "-e wrong. end adress > 0xFFFF.\n\a",
        "-e の終了番地指定値が0xFFFFより大きい。\n\a"},
    {"EndAboveLimitBeforeStartBelowZero", GOOD, {"-sFFFFFFFF", "-eFFFF", "in.hex"},
        "-e wrong. end adress > 0xFFFF.\n\a", "-e の終了番地指定値が0xFFFFより大きい。\n\a"},
    {"StartBelowZero", GOOD, {"-sFFFFFFFF", "in.hex"}, "-s wrong. start adress < 0.\n\a",
        "-s の開始番地指定値が0より小さい。\n\a"},
    {"StartBelowZeroWithEndZero", GOOD, {"-sFFFFFFFF", "-e0", "in.hex"}, "-s wrong. start adress < 0.\n\a",
        "-s の開始番地指定値が0より小さい。\n\a"},
    {"StartAfterEnd", GOOD, {"-s200", "-e100", "in.hex"}, "-s wrong. start adress > -e end adress.\n\a",
        "-s の開始番地指定値が-eの終了番地より大きい。\n\a"},
};

INSTANTIATE_TEST_SUITE_P(RangeChecksInOrder, Refusal, ::testing::ValuesIn(RANGE_REFUSALS), CaseName());

const RefusalCase COMMAND_LINE_REFUSALS[] = {
    {"TwoNames", GOOD, {"prog.hex", "in.hex"}, "Invalid option 'prog.'\n\a", "存在しないオプションです。'prog.'\n\a"},
    {"InvalidLetter", GOOD, {"-x", "in.hex"}, "Invalid option '-x'", "存在しないオプションです。'-x'"},
    {"UpperCaseS", GOOD, {"-S100", "in.hex"}, "Invalid option '-S'", "存在しないオプションです。'-S'"},
    {"LoneMinus", GOOD, {"-", "in.hex"}, std::string("Invalid option '-") + '\0' + "'",
        std::string("存在しないオプションです。'-") + '\0' + "'"},
    {"ExtensionTooLong", GOOD, {"-k" + std::string(100, 'k'), "in.hex"},
        "-k wrong. extension longer than 99 characters.\n\a", "-k の拡張子が99文字より長い。\n\a"},
    {"OutputNameTooLong", GOOD, {"-o", std::string(2000, 'o'), "in.hex"},
        "output file name longer than 1999 characters.\n\a", "出力ファイル名が1999文字より長い。\n\a"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, Refusal, ::testing::ValuesIn(COMMAND_LINE_REFUSALS), CaseName());

const RefusalCase INPUT_REFUSALS[] = {
    {"MissingInput", GOOD, {"missing.hex"}, "file cannot open[missing.hex]\n", "ファイルが開けません。[missing.hex]\n"},
    {"FolderAsInput", GOOD, {"."}, "file cannot open[.]\n", "ファイルが開けません。[.]\n"},
    {"EmptyInputName", GOOD, {""}, "file cannot open[]\n", "ファイルが開けません。[]\n"},
    {"NameWithALineFeed", GOOD, {"no\nsuch.hex"}, "file cannot open[no\nsuch.hex]\n",
        "ファイルが開けません。[no\nsuch.hex]\n"},
    {"SyntaxError", "\n" + GOOD, {"in.hex"}, "intel hex file syntax error\n", "インテルヘキサファイル文法エラー\n"},
    {"SumError", ":02010000AABB99\n", {"in.hex"}, "intel hex file sum check error \n",
        "インテルヘキサファイル チェックサムエラー\n"},
    {"Over64K", ":02FFFF00556645\n", {"in.hex"}, "extended hex file address 64k over\n",
        "拡張インテルヘキサファイル アドレス64k越えた\n"},
    {"RecordType03", ":0400000300000100F8\n", {"in.hex"}, "intel hex file record type 3-5 taiou site imasen.\n",
        "インテルヘキサ レコードタイプ3-5 未対応です。\n"},
    {"LongLineSumError", ":" + std::string(99999, 'F') + "\n", {"in.hex"}, "intel hex file sum check error \n",
        "インテルヘキサファイル チェックサムエラー\n"},
    {"OutputInAMissingFolder", GOOD, {"-o", "no/such/folder.bin", "in.hex"}, "file cannot open[no/such/folder.bin]\n",
        "ファイルが開けません。[no/such/folder.bin]\n"},
    {"FolderAsOutput", GOOD, {"-o", ".", "in.hex"}, "file cannot open[.]\n", "ファイルが開けません。[.]\n"},
};

INSTANTIATE_TEST_SUITE_P(Input, Refusal, ::testing::ValuesIn(INPUT_REFUSALS), CaseName());

TEST_F(Quilmore, MessagesFollowTheLanguageOptionsScannedBeforeThem) {
  RunResult result = run("quilmore", {"-A", "missing.hex"});
  EXPECT_EQ(result.err, crlf("file cannot open[missing.hex]\n"));
  result = run("quilmore", {"-Ax", "prog.hex"});
  EXPECT_EQ(result.err, "Invalid option '-x'");
  result = run("quilmorea", {"-N", "-sFFFF", "prog.hex"});
  EXPECT_EQ(result.err, crlf(sjis("-s の開始番地指定値が0xFFFFより大きい。\n\a")));
  result = run("quilmorea", {"-x", "-N", "prog.hex"});
  EXPECT_EQ(result.err, "Invalid option '-x'") << "an -N after the fault comes too late";
  EXPECT_EQ(result.status, 255);
}

// ---- Long names: up to 1999 characters, never cut ----

class LongNames : public Quilmore {
 protected:
  // A relative path of exactly `length` characters in nested folders, ending in the tail.
  std::string nested_path(std::size_t length, const std::string& tail) {
    std::string path;
    while (length - path.size() - tail.size() > 200) {
      path += std::string(199, 'd') + "/";
      std::filesystem::create_directory(in_folder(path));
    }
    return path + std::string(length - path.size() - tail.size(), 'f') + tail;
  }
};

TEST_F(LongNames, ADerivedNameOf1999CharactersIsWritten) {
  std::string input = nested_path(1997, ".h");
  write_file(in_folder(input), GOOD);
  std::string output = input.substr(0, 1995) + ".bin";
  RunResult result = run("quilmore", {input});
  EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", output));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(in_folder(output)), pattern(0x100, 0x1FF));
}

TEST_F(LongNames, ADerivedNameBeyond1999CharactersIsRefused) {
  std::string input = nested_path(1998, ".h");
  write_file(in_folder(input), GOOD);
  for (const std::string& program : BUILDS) {
    RunResult result = run(program, {input});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, in_default(program, "output file name longer than 1999 characters.\n\a",
                              "出力ファイル名が1999文字より長い。\n\a"));
    EXPECT_EQ(result.status, 255);
  }
  std::string stem = in_folder(input.substr(0, 1995));
  EXPECT_FALSE(file_exists(stem + ".bi")) << "the name is never cut short";
  EXPECT_FALSE(file_exists(stem + ".bin"));
}

TEST_F(LongNames, AnOutputNameOf1999CharactersIsTakenAsGiven) {
  std::string output = nested_path(1999, ".x");
  RunResult result = run("quilmorea", {"-o", output, "prog.hex"});
  EXPECT_EQ(result.out, report("start=100 , ad_end=1FF  ,size=0x100 (256)", output));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(read_file(in_folder(output)), pattern(0x100, 0x1FF));
  result = run("quilmorea", {"-o", output, "-kCOMX", "prog.hex"});
  EXPECT_EQ(result.err, "output file name longer than 1999 characters.\r\n\a") << "-k makes it 2002 characters";
  EXPECT_EQ(result.status, 255);
}

// ---- Bad input never crashes ----

TEST_F(Quilmore, RandomBytesGiveAMessageNotACrash) {
  std::string noise;
  unsigned state = 1;
  for (int i = 0; i < 200000; ++i) {
    state = state * 1103515245 + 12345;
    noise += static_cast<char>((state >> 16) % 7 == 0 ? ':' : (state >> 8));
  }
  for (std::size_t start = 0; start < noise.size(); start += 20000) {
    write_file(in_folder("noise.hex"), noise.substr(start));
    RunResult result = run("quilmorea", {"noise.hex"});
    EXPECT_TRUE(result.status == 255 || result.status == 0 || result.status == 8) << result.status;
    if (result.status == 255) {
      EXPECT_EQ(result.out, "");
    }
  }
}

}  // namespace
