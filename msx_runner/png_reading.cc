/*
 * Decodes PNG bytes held in memory with libpng's simplified reader into packed RGB, or returns
 * read false with libpng's message when either step fails.
 */
#include "png_reading.h"

#include <png.h>

PngPixels read_png(const std::string& file) {
  PngPixels result{false, "", 0, 0, ""};
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) {
    result.message = image.message;
    return result;
  }
  // Set before PNG_IMAGE_SIZE, so the buffer is sized for three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  result.rgb.assign(PNG_IMAGE_SIZE(image), '\0');
  if (!png_image_finish_read(&image, nullptr, result.rgb.data(), 0, nullptr)) {
    result.message = image.message;
    return result;
  }
  result.read = true;
  result.width = image.width;
  result.height = image.height;
  return result;
}
