#include "frontend/capture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace host {
namespace {

struct PngError {
  std::string message;
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  error->message = message;
  png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

// Kept apart from the setjmp frame so that nothing here needs to survive a longjmp.
bool Encode(std::FILE* file, const IndexedImage& image, PngError& pngError) {
  // Allocated first: when memory runs out, nothing of libpng's is held yet.
  std::vector<png_color> colours(256);
  std::vector<png_const_bytep> rows(image.height);
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &pngError, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {(*image.palette)[i][0], (*image.palette)[i][1], (*image.palette)[i][2]};
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    rows[y] = image.pixels + static_cast<std::size_t>(y) * image.width;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, colours.data(), 256);
  if (image.aspectX != 0 && image.aspectY != 0) {
    png_set_pHYs(png, info, image.aspectY, image.aspectX, PNG_RESOLUTION_UNKNOWN);
  }
  png_write_info(png, info);
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteIndexedPngAs(const std::string& path, const std::string& name, const IndexedImage& image,
                       std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + name + ": " + std::strerror(errno);
    return false;
  }
  PngError pngError;
  errno = 0;
  bool ok = false;
  try {
    ok = Encode(file, image, pngError);
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;  // an ordinary write failure: the file is removed below
  }
  const int writeErrno = errno;
  if (std::fflush(file) != 0 || std::ferror(file) != 0) ok = false;
  const int flushErrno = errno;
  if (std::fclose(file) != 0) ok = false;
  if (!ok) {
    std::remove(path.c_str());
    const int reason = flushErrno != 0 ? flushErrno : writeErrno;
    error = "cannot write " + name + ": " +
            (pngError.message.empty() ? std::string(std::strerror(reason)) : pngError.message);
    return false;
  }
  return true;
}

bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string& error) {
  const std::string temporary = path + ".part";
  if (!WriteIndexedPngAs(temporary, path, image, error)) return false;
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace host
