// A picture of picture.h as a PNG file: 16 colours from the palette, four bits a pixel, written
// by libpng through a sink the caller gives, so that the caller decides where the bytes go.
#pragma once

#include <cstddef>
#include <cstdint>

#include "picture.h"

namespace toolset::msxrun {

// Takes the next bytes of the file; false when they could not be written.
struct PngSink {
  void* context;
  bool (*write)(void* context, const std::uint8_t* bytes, std::size_t size);
};

// Writes the whole file; false when the sink refused bytes or libpng failed (no memory). Prints
// nothing.
bool write_picture_png(const Picture& picture, const PngSink& sink);

}  // namespace toolset::msxrun
