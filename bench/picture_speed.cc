// For bench/msxrun_picture.sh: the time msxrun's engine takes to draw a picture of the screen and
// write it as PNG (to a sink that only counts the bytes), and to check a frame's sprites for the
// status bits, on chips filled as a busy screen fills them: varied bytes in every table and 32
// sprites magnified to 32 x 32, four or more on most lines. Prints, for each mode, the median
// and the slowest of the rounds in milliseconds, and the sprite check's median in microseconds;
// fails when a mode's median picture takes more than 10 ms (the slowest round shows what the
// machine's other load adds).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "picture.h"
#include "picture_png.h"
#include "sprites.h"

using namespace toolset::msxrun;

namespace {

constexpr int ROUNDS = 200;

bool count_bytes(void* context, const std::uint8_t* /*bytes*/, std::size_t size) {
  *static_cast<std::size_t*>(context) += size;
  return true;
}

void fill_chip(VideoChip& chip, std::uint8_t register_0, std::uint8_t register_1) {
  video_reset(chip);
  unsigned seed = 30;
  for (std::uint8_t& byte : chip.vram) {
    seed = seed * 1103515245u + 12345u;
    byte = static_cast<std::uint8_t>(seed >> 16);
  }
  const std::uint8_t registers[VIDEO_REGISTERS] = {register_0, register_1, 0x06, 0xFF, 0x03, 0x36, 0x07, 0xF4};
  for (unsigned which = 0; which < VIDEO_REGISTERS; ++which) video_set_register(chip, which, registers[which]);
  for (unsigned plane = 0; plane < SPRITE_PLANES; ++plane) {
    std::uint8_t* sprite = chip.vram + 0x1B00 + plane * 4;
    sprite[0] = static_cast<std::uint8_t>(plane * 5);
    sprite[1] = static_cast<std::uint8_t>(plane * 7);
    sprite[3] = static_cast<std::uint8_t>(plane % 15 + 1);
  }
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  static VideoChip chip;
  static Picture picture;
  const struct {
    const char* name;
    std::uint8_t register_0, register_1;
  } modes[] = {
      {"text 1", 0x00, R1_SCREEN_ON | R1_TEXT},
      {"graphic 1", 0x00, R1_SCREEN_ON | R1_LARGE_SPRITES | R1_MAGNIFIED_SPRITES},
      {"graphic 2", R0_GRAPHIC_2, R1_SCREEN_ON | R1_LARGE_SPRITES | R1_MAGNIFIED_SPRITES},
      {"multicolour", 0x00, R1_SCREEN_ON | R1_MULTICOLOUR | R1_LARGE_SPRITES | R1_MAGNIFIED_SPRITES},
  };
  double slowest_median = 0;
  for (const auto& mode : modes) {
    fill_chip(chip, mode.register_0, mode.register_1);
    std::vector<double> picture_times, check_times;
    std::size_t size = 0;
    for (int round = 0; round < ROUNDS; ++round) {
      auto start = std::chrono::steady_clock::now();
      draw_picture(chip, picture);
      size = 0;
      if (!write_picture_png(picture, PngSink{&size, count_bytes})) return 1;
      auto drawn = std::chrono::steady_clock::now();
      chip.status = 0;
      check_sprites(chip);
      auto checked = std::chrono::steady_clock::now();
      picture_times.push_back(std::chrono::duration<double, std::milli>(drawn - start).count());
      check_times.push_back(std::chrono::duration<double, std::micro>(checked - drawn).count());
    }
    double slowest = *std::max_element(picture_times.begin(), picture_times.end());
    slowest_median = std::max(slowest_median, median(picture_times));
    std::printf("%-12s picture and PNG (%5zu bytes): median %6.3f ms, slowest %6.3f ms; sprite check median %6.2f us\n",
        mode.name, size, median(picture_times), slowest, median(check_times));
  }
  std::printf("slowest mode's median picture %.3f ms (at most 10)\n", slowest_median);
  return slowest_median <= 10 ? 0 : 1;
}
