// For the tests: a PNG file read back by libpng's own reader, independent of how it was written.
#pragma once

#include <string>

struct PngPixels {
  bool read;            // false: not a PNG file libpng reads; message says why
  std::string message;  // libpng's reason
  unsigned width;
  unsigned height;
  std::string rgb;  // three bytes a pixel, rows from the top
};

PngPixels read_png(const std::string& file);
