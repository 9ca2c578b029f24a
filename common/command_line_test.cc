/*
 * Tests the shared command-line helpers case by case: hexadecimal reading, option letters,
 * detached values, text copying, address checks and the building of output names. The derivation
 * tests use a large buffer so only the extension rules decide. The settling tests use a 12-byte
 * buffer so the size limits show, including the case where the given name is that buffer.
 */
#include "command_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "case_names.h"

namespace {

using namespace toolset;

// Non-digits count as zero digits in their place: "8100H" reads 81000H, "0x1F" reads 01FH, and
// "-1" reads 1.
TEST(ParseHex, ReadsEveryTextAsANumber) {
  // The \xFF case is split into two literals, as "\xFF1" would read the 1 into the escape.
  struct {
    const char* text;
    std::int32_t value;
  } cases[] = {
      {"", 0},
      {"20A", 0x20A},
      {"ffb", 0xFFB},
      {"5ca", 0x5CA},
      {"5CA", 0x5CA},
      {"1G", 0x10},
      {"8100H", 0x81000},
      {"0x1F", 0x1F},
      {"10000", 0x10000},
      {"FFFFFFFF", -1},
      {"80000000", INT32_MIN},
      {"123456789", 0x23456789},
      {"-1", 1},
      {"\xFF"
       "1",
          1},
      {"zz", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_hex(c.text), c.value) << '"' << c.text << '"';
}

TEST(IsOptionLetter, AcceptsOnlyTheTwoAlphabets) {
  for (int c : std::initializer_list<int>{'A', 'Z', 'a', 'z', 'b', 'N'}) EXPECT_TRUE(is_option_letter(c)) << c;
  // 0x40 and 0x5B lie just outside A-Z, 0x60 and 0x7B just outside a-z; -1 has the low byte FFH.
  for (int c : std::initializer_list<int>{0x40, 0x5B, 0x60, 0x7B, '0', 0, 0x80, 0xFF, -1})
    EXPECT_FALSE(is_option_letter(c)) << c;
  EXPECT_TRUE(is_option_letter(0x100 + 'A')) << "only the low eight bits count";
}

TEST(DetachedOptionValue, IsTheNextArgumentUnlessItIsTheLastOrAnOption) {
  // argc is 6; prog.hex, at index 5, is the last argument.
  const char* words[] = {"tool", "-o", "8A00", "-s", "-e", "prog.hex"};
  char** argv = const_cast<char**>(words);
  EXPECT_STREQ(detached_option_value(6, argv, 1), "8A00");
  EXPECT_EQ(detached_option_value(6, argv, 3), nullptr) << "next begins with -";
  // Index 5 is argc - 1, so the value is refused though it does not begin with -.
  EXPECT_EQ(detached_option_value(6, argv, 4), nullptr) << "next is the last argument";
  EXPECT_EQ(detached_option_value(6, argv, 5), nullptr) << "no next argument";
}

struct Derivation {
  const char* name;
  const char* extension;
  const char* result;
};

void PrintTo(const Derivation& d, std::ostream* out) { *out << d.name << " with -k \"" << d.extension << '"'; }

class DeriveOutputName : public ::testing::TestWithParam<Derivation> {};

TEST_P(DeriveOutputName, ReplacesTheLastExtension) {
  // Large enough that no case here is refused for its size.
  char name[2000];
  std::strcpy(name, GetParam().name);
  EXPECT_EQ(derive_output_name(name, sizeof name, GetParam().extension), 0);
  EXPECT_STREQ(name, GetParam().result);
}

// Traced: ".hex" has its dot at 0 and becomes ".bin"; "dir/" has its dot reset by the slash and
// gets ".bin" appended; ".." begins with a dot, so none is added, giving "prog..".
INSTANTIATE_TEST_SUITE_P(Names, DeriveOutputName,
    ::testing::Values(Derivation{"prog.hex", "", "prog.bin"}, Derivation{"prog.hex", "COM", "prog.COM"},
        Derivation{"prog.hex", ".COM", "prog.COM"}, Derivation{"prog.hex", "..", "prog.."},
        Derivation{"a.b.hex", "", "a.b.bin"}, Derivation{"dir.old/prog", "", "dir.old/prog.bin"},
        Derivation{"dir.old\\prog", "", "dir.old\\prog.bin"}, Derivation{"prog.", "", "prog.bin"},
        Derivation{".hex", "", ".bin"}, Derivation{"dir/", "", "dir/.bin"}, Derivation{"prog", "", "prog.bin"},
        // Names here are UTF-8, never Shift-JIS: a byte 5CH stops the scan
        // like "\" wherever it stands (the Windows build steps over the
        // double-byte characters of its code page instead).
        Derivation{"a.\x83\x5C", "", "a.\x83\x5C.bin"}),
    NumberedCaseName());

TEST(DeriveOutputNameLimits, RefusesAnEmptyNameAndANameThatWouldNotFit) {
  char empty[8] = "";
  // An empty name is refused before anything is written.
  EXPECT_EQ(derive_output_name(empty, sizeof empty, ""), -1);
  EXPECT_STREQ(empty, "");

  char exact[8] = "abc.hex";  // "abc.bin" needs all 8 bytes
  EXPECT_EQ(derive_output_name(exact, sizeof exact, ""), 0);
  EXPECT_STREQ(exact, "abc.bin");

  // 7 + 1 + 3 = 11 does not stay below 8, so the name is left alone.
  char tight[8] = "abcdefg";  // "abcdefg.bin" needs 12
  EXPECT_EQ(derive_output_name(tight, sizeof tight, ""), -1);
  EXPECT_STREQ(tight, "abcdefg");
}

// The name settled from a given name (nullptr: none), the input name and the -k text, in a
// buffer of 12 bytes; nullptr when it is refused.
struct Settling {
  const char* given;
  const char* input;
  const char* extension;
  const char* result;
};

void PrintTo(const Settling& s, std::ostream* out) {
  *out << (s.given ? s.given : "(none)") << " for " << s.input << " with -k \"" << s.extension << '"';
}

class SettleOutputName : public ::testing::TestWithParam<Settling> {};

TEST_P(SettleOutputName, KeepsAGivenNameOrBuildsOneThatFits) {
  const Settling& s = GetParam();
  char buffer[12] = "unchanged";
  const char* name = settle_output_name(s.given, s.input, s.extension, buffer, sizeof buffer);
  if (s.result == nullptr) {
    EXPECT_EQ(name, nullptr) << name;
    return;
  }
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, s.result);
  bool stands_as_given = s.given != nullptr && s.given[0] != '\0' && s.extension[0] == '\0';
  // Compared by pointer: a name that stands must be the given one, and every other result must be
  // the buffer.
  EXPECT_EQ(name, stands_as_given ? s.given : buffer) << "a given name is used where it stands";
}

// With 12 bytes, "abcdefg.hex" gives 7 + 1 + 3 = 11 and fits, while "abcdefgh.h" gives 8 + 1 + 3 =
// 12 and does not. "a-long-input-name" fails already in copy_text. "ABCDEFGHIJ" on "out.img" needs
// 3 + 1 + 10 = 14.
INSTANTIATE_TEST_SUITE_P(Names, SettleOutputName,
    ::testing::Values(Settling{nullptr, "prog.hex", "", "prog.bin"}, Settling{"", "prog.hex", "COM", "prog.COM"},
        Settling{"out.img", "prog.hex", "", "out.img"}, Settling{"out.img", "prog.hex", "COM", "out.COM"},
        // A given name that stands is not copied, so no buffer limits it.
        Settling{"a-name-longer-than-the-buffer.x", "prog.hex", "", "a-name-longer-than-the-buffer.x"},
        Settling{nullptr, "", "COM", ""},                     // opening the empty name then fails
        Settling{nullptr, "abcdefg.hex", "", "abcdefg.bin"},  // 11 characters fit
        Settling{nullptr, "abcdefgh.h", "", nullptr},         // 12 do not
        Settling{nullptr, "a-long-input-name", "", nullptr},  // too long to copy
        Settling{"out.img", "prog.hex", "ABCDEFGHIJ", nullptr}),
    NumberedCaseName());

TEST(SettleOutputNameInPlace, TheGivenNameMayBeTheBufferItself) {
  char buffer[9] = "out.img";
  // No extension text, so the buffer is returned as it stands.
  EXPECT_EQ(settle_output_name(buffer, "prog.hex", "", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "out.img");
  EXPECT_EQ(settle_output_name(buffer, "prog.hex", "COM", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "out.COM");
  // copy_text copies the buffer onto itself, then 3 + 1 + 6 = 10 bytes exceed 9, so
  // derive_output_name refuses.
  EXPECT_EQ(settle_output_name(buffer, "prog.hex", "LONGER", buffer, sizeof buffer), nullptr);
  EXPECT_STREQ(buffer, "out.COM") << "a refused name leaves the buffer as it was";
  buffer[0] = '\0';
  // An empty given name counts as none, so the name is built from the input.
  EXPECT_EQ(settle_output_name(buffer, "prog.hex", "", buffer, sizeof buffer), buffer);
  EXPECT_STREQ(buffer, "prog.bin");
}

TEST(CheckAddress, TakesZeroToFFFEH) {
  const struct {
    std::int32_t value;
    AddressCheck check;
  } cases[] = {{0, ADDRESS_TAKEN}, {0xFFFE, ADDRESS_TAKEN}, {0xFFFF, ADDRESS_ABOVE_LIMIT},
      {0x10000, ADDRESS_ABOVE_LIMIT}, {INT32_MAX, ADDRESS_ABOVE_LIMIT}, {-1, ADDRESS_BELOW_ZERO},
      {INT32_MIN, ADDRESS_BELOW_ZERO}};
  // FFFFH is the first value refused; INT32_MIN and -1 are below zero.
  for (const auto& c : cases) EXPECT_EQ(check_address(c.value), c.check) << std::hex << c.value;
}

TEST(CopyText, CopiesOnlyWhatFitsWithItsTerminator) {
  char buffer[4] = "old";
  // Four characters need five bytes with the terminator.
  EXPECT_EQ(copy_text(buffer, sizeof buffer, "abcd"), -1);
  EXPECT_STREQ(buffer, "old");
  EXPECT_EQ(copy_text(buffer, sizeof buffer, "abc"), 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(copy_text(buffer, sizeof buffer, ""), 0);
  EXPECT_STREQ(buffer, "");
  char same[4] = "abc";
  // The source and the buffer are the same array here.
  EXPECT_EQ(copy_text(same, sizeof same, same), 0) << "a text already in the buffer";
  EXPECT_STREQ(same, "abc");
}

}  // namespace
