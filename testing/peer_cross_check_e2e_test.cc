// Intel HEX files written by other projects' tools (srec_cat, objcopy) from random binaries,
// converted back by quilmorea: the image must equal the binary over the same range; and a Z80
// program compiled by SDCC. A peer that is not installed is reported as skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "files_and_folders.h"
#include "running_programs.h"

namespace {

std::string random_bytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

std::string hex_of(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "%X", value);
  return text;
}

struct Conversion {
  unsigned base;  // where the binary lies in target memory
  std::size_t size;
  unsigned record_length;  // data bytes per record (srec_cat only)
};

void PrintTo(const Conversion& c, std::ostream* out) {
  *out << c.size << " bytes at " << hex_of(c.base) << "H in records of " << c.record_length;
}

class PeerHex : public ::testing::Test {
 protected:
  // Writes a random binary and has the peer turn it into prog.hex; returns the binary.
  std::string make_hex(const Conversion& c, const std::vector<std::string>& peer_command) {
    std::string binary = random_bytes(c.size, c.base ^ static_cast<unsigned>(c.size));
    write_file(folder_.file("prog.raw"), binary);
    RunResult peer = run_command(peer_command, in_folder());
    EXPECT_EQ(peer.status, 0) << peer.err;
    return binary;
  }

  // Converts prog.hex with quilmorea, by default range and by the range given with -s and -e
  // (FFFEH at most, so a binary that reaches FFFFH loses its last byte there).
  void expect_images(const std::string& binary, const Conversion& c) {
    expect_image(binary, {"prog.hex"}, c);
    if (c.base == 0xFFFF) return;  // no range with -s can start there
    unsigned last = c.base + static_cast<unsigned>(c.size) - 1;
    std::size_t cut = last == 0xFFFF ? 1 : 0;
    expect_image(binary, {"-s" + hex_of(c.base), "-e" + hex_of(last - static_cast<unsigned>(cut)), "prog.hex"}, c, cut);
  }

  void check_round_trip(const Conversion& c, const std::vector<std::string>& peer_command) {
    std::string binary = make_hex(c, peer_command);
    expect_images(binary, c);
  }

  void check_round_trip_with_segment(const Conversion& c) {
    unsigned offset = c.base - 0x1000;
    std::string binary = make_hex(c, {"objcopy", "-I", "binary", "-O", "ihex", "--change-section-address",
                                         ".data=0x" + hex_of(0x10000 + offset), "prog.raw", "prog.hex"});
    std::string hex = read_file(folder_.file("prog.hex"));
    const std::string segment_1000 = ":020000021000EC", segment_0100 = ":020000020100FB";
    ASSERT_EQ(hex.find(segment_1000), 0u) << "objcopy starts with the segment record:\n" << hex.substr(0, 64);
    write_file(folder_.file("prog.hex"), segment_0100 + hex.substr(segment_1000.size()));
    expect_images(binary, c);
  }

  void expect_image(
      const std::string& binary, std::vector<std::string> arguments, const Conversion& c, std::size_t cut_at_end = 0) {
    arguments.insert(arguments.begin(), "-oprog.img");
    RunResult result = run_program("quilmorea", arguments, in_folder());
    ASSERT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_TRUE(read_file(folder_.file("prog.img")) == binary.substr(0, binary.size() - cut_at_end))
        << ::testing::PrintToString(c) << " with " << arguments[1];
  }

  RunOptions in_folder() const {
    RunOptions options;
    options.directory = folder_.path();
    return options;
  }

  TemporaryFolder folder_;
};

std::vector<std::string> srec_cat_command(const Conversion& c) {
  return {"srec_cat", "prog.raw", "-binary", "-offset", "0x" + hex_of(c.base), "-o", "prog.hex", "-intel",
      "-address-length=2", "-output-block-size=" + std::to_string(c.record_length)};
}

TEST_F(PeerHex, SrecCatRecordsOfEveryLength) {
  if (!command_exists("srec_cat")) GTEST_SKIP() << "srec_cat (Debian package srecord) is not installed";
  const Conversion conversions[] = {
      {0x0000, 65536, 16},
      {0x0100, 4096, 32},
      {0x8100, 31000, 255},
      {0xC000, 16384, 16},
      {0xFFFF, 1, 16},
      {0x1234, 1, 255},
      {0xF000, 4096, 32},
      {0x0000, 100, 255},
  };
  for (const Conversion& c : conversions) check_round_trip(c, srec_cat_command(c));
}

TEST_F(PeerHex, ObjcopyRecords) {
  if (!command_exists("objcopy")) GTEST_SKIP() << "objcopy (Debian package binutils) is not installed";
  const Conversion conversions[] = {{0x0000, 65536, 16}, {0x0100, 1000, 16}, {0x8100, 31000, 16}, {0xFFF0, 16, 16}};
  for (const Conversion& c : conversions) {
    check_round_trip(c, {"objcopy", "-I", "binary", "-O", "ihex", "--change-section-address",
                            ".data=0x" + hex_of(c.base), "prog.raw", "prog.hex"});
  }
}

// objcopy writes a type 02 segment record in front of data above 64 KiB. Placed at 10000H plus
// an offset, the data come with segment 1000H; that record is then changed to segment 0100H so
// that the data land at 1000H plus the offset, inside the 64 KiB the converter handles.
TEST_F(PeerHex, ObjcopySegmentRecord) {
  if (!command_exists("objcopy")) GTEST_SKIP() << "objcopy (Debian package binutils) is not installed";
  Conversion c = {0x3000, 8192, 16};  // 1000H (segment 0100H) + 2000H
  check_round_trip_with_segment(c);
}

// SDCC writes its Z80 programs as Intel HEX (.ihx) with 16-bit addresses only: read as it comes,
// the image is the one objcopy makes of the same file.
TEST_F(PeerHex, SdccProgramsAreReadAsTheyCome) {
  if (!command_exists("sdcc")) GTEST_SKIP() << "sdcc (Debian package sdcc) is not installed";
  if (!command_exists("objcopy")) GTEST_SKIP() << "objcopy (Debian package binutils) is not installed";
  write_file(folder_.file("prog.c"),
      "const char greeting[] = \"HELLO MSX\";\n"
      "volatile char *const screen = (char *)0xC000;\n"
      "void main(void) {\n"
      "  for (unsigned char i = 0; i < sizeof greeting; ++i) screen[i] = greeting[i];\n"
      "}\n");
  RunResult compiled = run_command(
      {"sdcc", "-mz80", "--code-loc", "0x8100", "--data-loc", "0xC100", "--no-std-crt0", "prog.c"}, in_folder());
  ASSERT_EQ(compiled.status, 0) << compiled.err;
  RunResult reference =
      run_command({"objcopy", "-I", "ihex", "-O", "binary", "--gap-fill", "0", "prog.ihx", "ref.bin"}, in_folder());
  ASSERT_EQ(reference.status, 0) << reference.err;
  RunResult converted = run_program("quilmorea", {"prog.ihx"}, in_folder());
  ASSERT_EQ(converted.status, 0) << converted.out << converted.err;
  EXPECT_EQ(read_file(folder_.file("prog.bin")), read_file(folder_.file("ref.bin")));
}

}  // namespace
