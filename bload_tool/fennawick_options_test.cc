/*
 * Drives fennawick's command-line reading the way the driver does. Each case builds an argv and
 * runs take_file_names. It runs scan_options only if that pass met no third name, then prints any
 * refusal in the language the scan reached. The test compares both results, a one-line summary of
 * the options from describe_options, and what reached standard error. Each case starts from
 * value-initialised options and romanized messages, so anything in the summary was set by the
 * case's own arguments.
 */
#include "fennawick_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "captured_streams.h"
#include "case_names.h"
#include "text_bytes.h"

namespace {

using namespace toolset;
using namespace toolset::fennawick;

// The option state in one line: the file names, then each option that was given.
std::string describe_options(const FennawickOptions& options, const Language& language) {
  // The summary lists the options in a fixed order (o, s, r, j, then b and k) whatever their order
  // on the command line, so "-bo 8A00" reads "-o8a00 -b".
  std::ostringstream text;
  text << "in=" << (options.input_name ? options.input_name : "none")
       << " out=" << (options.given_output_name ? options.given_output_name : "none");
  // The references bind to the option members, so the table reads the state the passes left.
  const struct {
    const char* letter;
    const HexOption& option;
  } hex_options[] = {{"o", options.org}, {"s", options.size}, {"r", options.run_address}, {"j", options.jump}};
  for (const auto& entry : hex_options) {
    // Each value is printed as its 32 unsigned bits in lowercase hex, so -rFFFFFFFF, kept as -1,
    // reads "-rffffffff".
    if (entry.option.given) text << " -" << entry.letter << std::hex << static_cast<std::uint32_t>(entry.option.value);
  }
  if (options.bds_c_jump_requested) text << " -b";
  if (options.extension_text) text << " -k[" << options.extension_text << "]";
  // The fixture starts romanized, so this shows that the last language letter applied was N.
  if (!language.romanized) text << " Japanese";
  return text.str();
}

struct CommandLineCase {
  const char* name;
  std::vector<std::string> arguments;
  int names_result;  // of the positional pass
  // Stays 0 when the positional pass fails, as the scan is then not made.
  int scan_result;   // of the option scan, made only after a clean positional pass
  std::string state;
  std::string err;  // UTF-8, before the conversion the console applies
};

// Gives gtest the case name to show when a case fails.
void PrintTo(const CommandLineCase& c, std::ostream* out) { *out << c.name; }

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {
 protected:
  Language language_ = language_by_default(true);
  CapturedConsole console_;
  // Fresh for each case, so both passes start from nothing given.
  FennawickOptions options_ = FennawickOptions();
};

// The run starts in romanized messages, so a "Japanese" in the state shows an -N that was applied.
TEST_P(CommandLine, TakesFileNamesThenOptions) {
  const CommandLineCase& c = GetParam();
  // The program name fills argv[0], as the walks begin at index 1.
  std::vector<std::string> words = {"fennawick"};
  words.insert(words.end(), c.arguments.begin(), c.arguments.end());
  std::vector<char*> argv;
  // data() gives a writable char* into each string; words must not change while argv is in use.
  for (std::string& word : words) argv.push_back(word.data());
  // A null after the last argument, as a real argv has.
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());

  // take_file_names returns a bool; 0 and -1 let it sit beside the scan's result in the table.
  int names_result = take_file_names(options_, argc, argv.data()) ? 0 : -1;
  Refusal refusal = names_result == 0 ? scan_options(options_, language_, argc, argv.data()) : Refusal{};
  // Printed in the language the scan left, so a refusal after -N comes out in Japanese; the cases
  // with no refusal expect nothing on standard error.
  print_refusal(language_, refusal);  // as the driver does
  EXPECT_EQ(names_result, c.names_result);
  EXPECT_EQ(is_refused(refusal) ? -1 : 0, c.scan_result);
  EXPECT_EQ(describe_options(options_, language_), c.state);
  // The expected text is turned into the console's form, sjis then crlf, before it is compared.
  EXPECT_EQ(console_.err(), crlf(sjis(c.err)));
}

using std::string_literals::operator""s;

// Traced cases: in "-o prog.com" the next argument is the last, so -o gets the empty value, read
// as 0, and prog.com stays the input. In "-k prog.com out.x" prog.com is not last, so -k takes it
// and out.x becomes the input. In "-j -5" the next argument begins with "-", so -j reads 0 and
// "-5" is walked as letters, refused at 5. A lone "-" walks its terminator as the letter.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLine,
    ::testing::Values(CommandLineCase{"NoOptions", {"prog.com"}, 0, 0, "in=prog.com out=none", ""},
        CommandLineCase{"AttachedValues", {"-o8A00", "-sffb", "-r9b00", "-j9000", "-kROM", "prog.com", "out.bin"}, 0, 0,
            "in=prog.com out=out.bin -o8a00 -sffb -r9b00 -j9000 -k[ROM]", ""},
        CommandLineCase{
            "OptionsAfterTheNames", {"prog.com", "out.bin", "-o8A00"}, 0, 0, "in=prog.com out=out.bin -o8a00", ""},
        CommandLineCase{"ValueTakesTheWholeRest", {"-o8A00b", "prog.com"}, 0, 0, "in=prog.com out=none -o8a00b", ""},
        CommandLineCase{
            "NegativeValueIsKeptForTheChecks", {"-rFFFFFFFF", "prog.com"}, 0, 0, "in=prog.com out=none -rffffffff", ""},
        // A value letter that ends its argument.
        CommandLineCase{"DetachedValueIsNotAFileName", {"-o", "8A00", "prog.com", "out.bin"}, 0, 0,
            "in=prog.com out=out.bin -o8a00", ""},
        CommandLineCase{"DetachedExtension", {"-k", "ROM", "prog.com"}, 0, 0, "in=prog.com out=none -k[ROM]", ""},
        CommandLineCase{"LastArgumentStaysTheFileName", {"-o", "prog.com"}, 0, 0, "in=prog.com out=none -o0", ""},
        CommandLineCase{"LastValueLetterReadsZero", {"prog.com", "-o"}, 0, 0, "in=prog.com out=none -o0", ""},
        CommandLineCase{
            "OptionAfterIsScannedInItsTurn", {"-o", "-N", "prog.com"}, 0, 0, "in=prog.com out=none -o0 Japanese", ""},
        CommandLineCase{
            "LastOptionAfterIsScannedToo", {"prog.com", "-o", "-N"}, 0, 0, "in=prog.com out=none -o0 Japanese", ""},
        CommandLineCase{"EmptyExtension", {"prog.com", "out.x", "-k"}, 0, 0, "in=prog.com out=out.x -k[]", ""},
        CommandLineCase{"ANameBeforeTheLastIsTakenAsTheValue", {"-k", "prog.com", "out.x"}, 0, 0,
            "in=out.x out=none -k[prog.com]", ""},
        CommandLineCase{
            "ValueLetterAtTheEndOfAChain", {"-bo", "8A00", "prog.com"}, 0, 0, "in=prog.com out=none -o8a00 -b", ""},
        // Letters after A, N and b.
        CommandLineCase{"LettersChain", {"-Nbo8A00", "prog.com"}, 0, 0, "in=prog.com out=none -o8a00 -b Japanese", ""},
        CommandLineCase{"ANonLetterEndsTheArgument", {"-N1b", "prog.com"}, 0, 0, "in=prog.com out=none Japanese", ""},
        CommandLineCase{"LastLanguageLetterWins", {"-N", "-AN", "-A", "prog.com"}, 0, 0, "in=prog.com out=none", ""},
        CommandLineCase{"BdsCJumpTwice", {"-b", "-b", "prog.com"}, 0, 0, "in=prog.com out=none -b", ""},
        CommandLineCase{"EmptyNameIsAFileName", {"", "out.bin"}, 0, 0, "in= out=out.bin", ""},
        CommandLineCase{"OnlyOptions", {"-N", "-o8A00"}, 0, 0, "in=none out=none -o8a00 Japanese", ""},
        // Failures.
        CommandLineCase{"ThirdFileName", {"-N", "a.com", "b.bin", "c.bin"}, -1, 0, "in=a.com out=b.bin", ""},
        CommandLineCase{
            "ThirdAfterADetachedValue", {"-o", "8A00", "a.com", "b.bin", "c.bin"}, -1, 0, "in=a.com out=b.bin", ""},
        CommandLineCase{"DuplicateValue", {"-o8100", "-o8200", "a.com"}, 0, -1, "in=a.com out=none -o8100",
            "Error: duplicate '-o' option\n"},
        CommandLineCase{"DuplicateExtension", {"-k", "x", "-kROM", "a.com"}, 0, -1, "in=a.com out=none -k[x]",
            "Error: duplicate '-k' option\n"},
        CommandLineCase{"DuplicateInJapanese", {"-N", "-j1", "-j", "a.com"}, 0, -1, "in=a.com out=none -j1 Japanese",
            "エラー: -j オプションが重複。\n"},
        CommandLineCase{"InvalidLetterStopsTheScan", {"-x", "-N", "a.com"}, 0, -1, "in=a.com out=none",
            "Error: Invalid option '-x'\n"},
        CommandLineCase{"InvalidLetterAfterLanguage", {"-N", "-x", "a.com"}, 0, -1, "in=a.com out=none Japanese",
            "エラー: 存在しないオプションです。'-x'\n"},
        CommandLineCase{
            "InvalidLetterInAChain", {"-bz", "a.com"}, 0, -1, "in=a.com out=none -b", "Error: Invalid option '-z'\n"},
        CommandLineCase{
            "LettersAreCaseSensitive", {"-O8A00", "a.com"}, 0, -1, "in=a.com out=none", "Error: Invalid option '-O'\n"},
        CommandLineCase{
            "LoneMinusIsTheLetterNul", {"-", "a.com"}, 0, -1, "in=a.com out=none", "Error: Invalid option '-\0'\n"s},
        CommandLineCase{"MinusValueIsScannedAsOptions", {"-j", "-5", "a.com"}, 0, -1, "in=a.com out=none -j0",
            "Error: Invalid option '-5'\n"}),
    CaseName());

}  // namespace
