/*
 * Tests quilmore's option scan by running it on argument lists as the program's entry would, then
 * comparing the resulting options, language and console error text. A parameterised suite checks
 * each case's return value, a one-line summary built by describe_options, and the refusal text. A
 * fixed test probes the length limits of the two texts. The fixture owns the argument strings,
 * because the scanned -o name points into them, and its captured console gathers the error text of
 * every scan it runs.
 */
#include "quilmore_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "captured_streams.h"
#include "case_names.h"
#include "command_line.h"
#include "text_bytes.h"

namespace {

using namespace toolset;
using namespace toolset::quilmore;

// The option state in one line: each address that was given, the two texts, the language.
std::string describe_options(const QuilmoreOptions& options, const Language& language) {
  std::ostringstream text;
  text << std::hex << std::uppercase;
  // Cast to unsigned so that a value such as -sFFFFFFFF reads s=FFFFFFFF; an address that was not
  // given is left out rather than shown as zero.
  if (options.start_given) text << "s=" << static_cast<std::uint32_t>(options.start_address) << " ";
  if (options.end_given) text << "e=" << static_cast<std::uint32_t>(options.end_address) << " ";
  // A null name prints as empty brackets, so an unset -o and one cleared by a bare -o look alike
  // here.
  text << "k=[" << options.output_extension << "] o=[" << (options.given_output_name ? options.given_output_name : "")
       << "] " << (language.romanized ? "romanized" : "Japanese");
  return text.str();
}

struct ScanCase {
  std::vector<std::string> arguments;  // the input file name last
  // 0 for a scan that passes, -1 for a refusal, as scan returns them.
  int result;
  std::string state;
  std::string err;  // UTF-8, before the conversion the console applies
};

// Lets gtest show a failing case by its arguments.
void PrintTo(const ScanCase& c, std::ostream* out) {
  for (const std::string& argument : c.arguments) *out << argument << " ";
}

class ScanOptions : public ::testing::TestWithParam<ScanCase> {
 protected:
  // Scans the arguments as quilmore's entry does, from fresh options and Japanese messages, and
  // prints the refusal as its driver does: 0, or -1 for a refusal.
  int scan(std::vector<std::string> words) {
    words_ = std::move(words);  // the options point into them
    // The program name goes first, so index 1 is the first option, as in a real argv.
    words_.insert(words_.begin(), "quilmore");
    std::vector<char*> argv;
    for (std::string& word : words_) argv.push_back(word.data());
    // A terminating null, as the argv of main has; the argc passed below does not count it.
    argv.push_back(nullptr);
    // Both are reset on each call, so one TEST_F can scan several times, each from default
    // Japanese messages and empty options.
    language_ = language_by_default(false);
    options_ = QuilmoreOptions();
    Refusal refusal = scan_options(options_, language_, static_cast<int>(words_.size()), argv.data());
    // Prints into the captured console, which keeps what every earlier call printed.
    print_refusal(language_, refusal);
    return is_refused(refusal) ? -1 : 0;
  }
  std::string err() { return console_.err(); }
  Language language_ = language_by_default(false);
  CapturedConsole console_;
  QuilmoreOptions options_;
  std::vector<std::string> words_;
};

TEST_P(ScanOptions, SetsTheStateOrRefusesTheFirstFaultyOption) {
  const ScanCase& c = GetParam();
  EXPECT_EQ(scan(c.arguments), c.result);
  EXPECT_EQ(describe_options(options_, language_), c.state);
  EXPECT_EQ(err(), sjis(c.err));
}

const std::string J = " Japanese";
const std::string R = " romanized";
// The text part of a state in which neither -k nor -o was given.
const std::string EMPTY = "k=[] o=[]";

// Each state is what the scan had set when it stopped. For -s 5 6, the 5 is consumed as the value
// of -s, so s=5 stays, and 6 is then refused as not an option.
INSTANTIATE_TEST_SUITE_P(Values, ScanOptions,
    ::testing::Values(ScanCase{{"p.hex"}, 0, EMPTY + J, ""},
        ScanCase{{"-s20A", "-e5ca", "p.hex"}, 0, "s=20A e=5CA " + EMPTY + J, ""},
        ScanCase{{"-s", "100", "-e", "1FF", "p.hex"}, 0, "s=100 e=1FF " + EMPTY + J, ""},
        ScanCase{{"-s", "p.hex"}, 0, "s=0 " + EMPTY + J, ""}, ScanCase{{"-e", "p.hex"}, 0, "e=0 " + EMPTY + J, ""},
        ScanCase{{"-s", "-e1FF", "p.hex"}, 0, "s=0 e=1FF " + EMPTY + J, ""},
        ScanCase{{"-s1", "-s2", "-sxyz", "-e3", "p.hex"}, 0, "s=0 e=3 " + EMPTY + J, ""},
        ScanCase{{"-sFFFFFFFF", "-e123456789", "p.hex"}, 0, "s=FFFFFFFF e=23456789 " + EMPTY + J, ""},
        ScanCase{{"-kCOM", "p.hex"}, 0, "k=[COM] o=[]" + J, ""},
        ScanCase{{"-k", ".com", "p.hex"}, 0, "k=[.com] o=[]" + J, ""},
        ScanCase{{"-kCOM", "-k", "p.hex"}, 0, "k=[COM] o=[]" + J, ""},
        ScanCase{{"-kCOM", "-k", "-s1", "p.hex"}, 0, "s=1 k=[COM] o=[]" + J, ""},
        ScanCase{{"-o", "out.img", "p.hex"}, 0, "k=[] o=[out.img]" + J, ""},
        ScanCase{{"-o/abc/abc.bin", "p.hex"}, 0, "k=[] o=[/abc/abc.bin]" + J, ""},
        ScanCase{{"-oout.img", "-o", "p.hex"}, 0, "k=[] o=[out.img]" + J, ""},
        ScanCase{{"-oout.img", "-o", "-s1", "p.hex"}, 0, "s=1 " + EMPTY + J, ""},
        ScanCase{{"-s100", "-o", "-kCOM", "p.hex"}, 0, "s=100 k=[COM] o=[]" + J, ""},
        ScanCase{{"-A", "p.hex"}, 0, EMPTY + R, ""}, ScanCase{{"-AN", "p.hex"}, 0, EMPTY + J, ""},
        ScanCase{{"-NA", "p.hex"}, 0, EMPTY + R, ""}, ScanCase{{"-As20A", "p.hex"}, 0, "s=20A " + EMPTY + R, ""},
        ScanCase{{"-ANAe", "5", "p.hex"}, 0, "e=5 " + EMPTY + R, ""},
        ScanCase{{"-sA", "p.hex"}, 0, "s=A " + EMPTY + J, ""}, ScanCase{{"-A1s5", "p.hex"}, 0, EMPTY + R, ""},
        ScanCase{{"-A", "-N", "p.hex"}, 0, EMPTY + J, ""},
        // Refusals: the scan stops at the first faulty argument.
        ScanCase{{"prog.hex", "other.hex"}, -1, EMPTY + J, "存在しないオプションです。'prog.'\r\n\a"},
        ScanCase{{"-A", "x.h", "-s1", "p.hex"}, -1, EMPTY + R, "Invalid option 'x.h'\r\n\a"},
        ScanCase{{"-s", "5", "6", "p.hex"}, -1, "s=5 " + EMPTY + J, "存在しないオプションです。'6'\r\n\a"},
        ScanCase{{"-x", "-A", "p.hex"}, -1, EMPTY + J, "存在しないオプションです。'-x'"},
        ScanCase{{"-Ax", "p.hex"}, -1, EMPTY + R, "Invalid option '-x'"},
        ScanCase{{"-S100", "p.hex"}, -1, EMPTY + J, "存在しないオプションです。'-S'"},
        ScanCase{{"-A", "-a", "p.hex"}, -1, EMPTY + R, "Invalid option '-a'"},
        ScanCase{{"-", "p.hex"}, -1, EMPTY + J, std::string("存在しないオプションです。'-") + '\0' + "'"},
        ScanCase{{"-s1", "-b", "-e2", "p.hex"}, -1, "s=1 " + EMPTY + J, "存在しないオプションです。'-b'"}),
    NumberedCaseName());

TEST_F(ScanOptions, TextsUpToTheirBufferAreKeptLongerOnesRefused) {
  // The longest texts that pass: 99 and 1999 characters, the most each refusal message allows.
  std::string extension(99, 'x');
  std::string name(1999, 'n');
  EXPECT_EQ(scan({"-k" + extension, "-o", name, "p.hex"}), 0);
  EXPECT_EQ(options_.output_extension, extension);
  EXPECT_EQ(options_.given_output_name, name);

  // Refused in romanized messages, since -A comes first; the two later refusals print in Japanese.
  EXPECT_EQ(scan({"-A", "-k" + extension + "y", "p.hex"}), -1);
  EXPECT_EQ(options_.output_extension, std::string()) << "nothing of a refused text is kept";
  EXPECT_EQ(scan({"-A", "-o" + name + "m", "p.hex"}), -1);
  // The length is checked before the pointer is stored, so the name stays unset.
  EXPECT_EQ(options_.given_output_name, nullptr);
  EXPECT_EQ(scan({"-k" + extension + "y", "p.hex"}), -1);
  // The name arrives here as a separate argument consumed by -o, yet it is refused the same way.
  EXPECT_EQ(scan({"-o", name + "m", "p.hex"}), -1);
  // The first scan printed nothing, so the console holds just the four refusals in order: the two
  // romanized, then the two Japanese, each line ending in CRLF and the bell.
  EXPECT_EQ(err(), crlf("-k wrong. extension longer than 99 characters.\n\a"
                        "output file name longer than 1999 characters.\n\a") +
                       crlf(sjis("-k の拡張子が99文字より長い。\n\a出力ファイル名が1999文字より長い。\n\a")));
}

}  // namespace
