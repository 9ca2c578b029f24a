#include "picture_png.h"

#include <png.h>
#include <zlib.h>

namespace toolset::msxrun {
namespace {

constexpr int BITS_PER_PIXEL = 4;
constexpr std::size_t ROW_BYTES = PICTURE_WIDTH / 2;

// libpng's failures end in a jump back to write_picture_png, which then reports them: nothing is
// printed.
void on_error(png_structp png, png_const_charp /*message*/) { png_longjmp(png, 1); }
void on_warning(png_structp /*png*/, png_const_charp /*message*/) {}

void write_bytes(png_structp png, png_bytep bytes, png_size_t size) {
  const PngSink& sink = *static_cast<const PngSink*>(png_get_io_ptr(png));
  if (!sink.write(sink.context, bytes, size)) png_error(png, "the picture's bytes could not be written");
}
void flush(png_structp /*png*/) {}

void set_palette(png_structp png, png_infop info) {
  png_color colours[COLOURS];
  for (unsigned i = 0; i < COLOURS; ++i) colours[i] = {PALETTE[i].red, PALETTE[i].green, PALETTE[i].blue};
  png_set_PLTE(png, info, colours, COLOURS);
}

// Two pixels a byte, the left one in the high nibble.
void pack_row(const std::uint8_t* pixels, png_byte* row) {
  for (std::size_t i = 0; i < ROW_BYTES; ++i) {
    row[i] = static_cast<png_byte>((pixels[2 * i] & 0x0F) << 4 | (pixels[2 * i + 1] & 0x0F));
  }
}

// The file, written between libpng's set-up and clean-up; false when libpng jumped back from a
// failure. Only objects without destructors live here and in what it calls.
bool write_file(png_structp png, png_infop info, const Picture& picture, const PngSink& sink) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, const_cast<PngSink*>(&sink), write_bytes, flush);
  // Pictures of few colours, their tiles repeated: zlib's fastest level finds the repeats nearly
  // as well as its default (screens of varied bytes some 10 % larger) in a fifth of its time on
  // text, and the filters gain nothing.
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_set_IHDR(png, info, PICTURE_WIDTH, PICTURE_HEIGHT, BITS_PER_PIXEL, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
      PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  set_palette(png, info);
  png_write_info(png, info);
  png_byte row[ROW_BYTES];
  for (unsigned line = 0; line < PICTURE_HEIGHT; ++line) {
    pack_row(picture.pixels[line], row);
    png_write_row(png, row);
  }
  png_write_end(png, info);
  return true;
}

}  // namespace

bool write_picture_png(const Picture& picture, const PngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  bool written = info != nullptr && write_file(png, info, picture, sink);
  png_destroy_write_struct(&png, &info);
  return written;
}

}  // namespace toolset::msxrun
