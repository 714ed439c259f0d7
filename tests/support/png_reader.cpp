/*
 * Reads a palette PNG through libpng into one contiguous index buffer plus its colour table. Files
 * of another colour type or depth are turned down before image is touched, since converting them
 * would hide what the capture really stored.
 */
#include "tests/support/png_reader.h"

#include <png.h>

#include <cstdio>

bool ReadIndexedPng(const std::string& path, IndexedPng& image) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, from any later call, with a nonzero value. This
  // branch must therefore release everything opened above.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  bool ok =
      png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE && png_get_bit_depth(png, info) == 8;
  if (ok) {
    image.width = png_get_image_width(png, info);
    image.height = png_get_image_height(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    // The palette returned belongs to libpng's structs, so it is copied before they are destroyed.
    png_get_PLTE(png, info, &colours, &count);
    image.palette.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      image.palette[i] = {colours[i].red, colours[i].green, colours[i].blue};
    png_uint_32 resX = 0;
    png_uint_32 resY = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &resX, &resY, &unit) != 0) {
      image.physX = resX;
      image.physY = resY;
    }
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
    // libpng writes through one pointer per row. Pointing them into pixels at steps of width
    // leaves no gaps: at width 320, row 2 starts at index 640.
    std::vector<png_bytep> rows(image.height);
    for (std::uint32_t y = 0; y < image.height; ++y)
      rows[y] = image.pixels.data() + y * image.width;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return ok;
}
