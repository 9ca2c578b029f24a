// The video chip's ports as a program drives them: the two-byte protocol on the control port,
// the data port's auto-increment and read-ahead, the status and its interrupt.
#include "video_chip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace {

using namespace toolset::msxrun;

class VideoChipPorts : public ::testing::Test {
 protected:
  void SetUp() override { video_reset(chip_); }
  void control(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) video_write_control(chip_, byte);
  }
  void data(std::initializer_list<std::uint8_t> bytes) {
    for (std::uint8_t byte : bytes) video_write_data(chip_, byte);
  }
  VideoChip chip_;
};

TEST_F(VideoChipPorts, AWriteSetUpStoresBytesFromTheAddressOn) {
  control({0x34, 0x40 | 0x12});  // 1234H for writing
  data({0xAA, 0xBB});
  EXPECT_EQ(chip_.vram[0x1234], 0xAA);
  EXPECT_EQ(chip_.vram[0x1235], 0xBB);
  EXPECT_EQ(chip_.address, 0x1236);
}

TEST_F(VideoChipPorts, AReadSetUpFetchesAheadAndEachReadMovesOn) {
  chip_.vram[0x2000] = 1;
  chip_.vram[0x2001] = 2;
  chip_.vram[0x2002] = 3;
  control({0x00, 0x20});  // 2000H for reading
  EXPECT_EQ(video_read_data(chip_), 1);
  EXPECT_EQ(video_read_data(chip_), 2);
  chip_.vram[0x2002] = 9;  // fetched ahead already
  EXPECT_EQ(video_read_data(chip_), 3);
}

TEST_F(VideoChipPorts, TheAddressWrapsAtSixteenKiB) {
  control({0xFF, 0x40 | 0x3F});
  data({0x11, 0x22});
  EXPECT_EQ(chip_.vram[0x3FFF], 0x11);
  EXPECT_EQ(chip_.vram[0x0000], 0x22);
}

TEST_F(VideoChipPorts, ARegisterWriteTakesTheFirstByteAndTheRegistersBits) {
  control({0xFF, 0x80 | 7});
  control({0xFF, 0x80 | 2});
  control({0xFF, 0x80 | 0x0C});  // bits 3-6 of the register number are not decoded: register 4
  EXPECT_EQ(chip_.registers[7], 0xFF);
  EXPECT_EQ(chip_.registers[2], 0x0F);
  EXPECT_EQ(chip_.registers[4], 0x07);
}

TEST_F(VideoChipPorts, ReadingTheStatusClearsItsFlagsAndAHalfWrittenPair) {
  video_end_frame(chip_);
  chip_.status |= STATUS_FIFTH_SPRITE | STATUS_COLLISION | 5;
  control({0x12});  // the first byte of a pair, then a status read
  EXPECT_EQ(video_read_status(chip_), 0xE5);
  EXPECT_EQ(video_read_status(chip_), 0x05);
  control({0x00, 0x40});  // a whole pair again: 0000H for writing
  data({0x77});
  EXPECT_EQ(chip_.vram[0x0000], 0x77);
}

TEST_F(VideoChipPorts, TheInterruptLineNeedsTheFrameFlagAndItsEnable) {
  video_end_frame(chip_);
  EXPECT_FALSE(video_interrupt(chip_));
  control({R1_INTERRUPT, 0x81});
  EXPECT_TRUE(video_interrupt(chip_));
  video_read_status(chip_);
  EXPECT_FALSE(video_interrupt(chip_));
}

TEST_F(VideoChipPorts, TheModeComesFromRegistersZeroAndOne) {
  struct {
    std::uint8_t r0, r1;
    ScreenMode mode;
  } cases[] = {
      {0x00, 0x00, ScreenMode::GRAPHIC_1},
      {0x00, R1_TEXT, ScreenMode::TEXT_1},
      {0x00, R1_MULTICOLOUR, ScreenMode::MULTICOLOUR},
      {R0_GRAPHIC_2, 0x00, ScreenMode::GRAPHIC_2},
      {R0_GRAPHIC_2, R1_TEXT, ScreenMode::UNDEFINED},
  };
  for (const auto& c : cases) {
    video_set_register(chip_, 0, c.r0);
    video_set_register(chip_, 1, c.r1);
    EXPECT_EQ(video_mode(chip_), c.mode) << int(c.r0) << " " << int(c.r1);
  }
}

}  // namespace
