#include "frontend/capture/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "frontend/base/quote.h"
#include "frontend/capture/resource_guard.h"

namespace host::capture {
namespace {

struct PngSink {
  std::vector<std::uint8_t>* bytes;
  std::string message;
};

extern "C" void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
  sink->message = message;
  png_longjmp(png, 1);
}

extern "C" void OnPngWarning(png_structp, png_const_charp) {}

extern "C" void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    png_error(png, "out of memory");
  }
}

extern "C" void OnPngFlush(png_structp) {}

// Kept apart from the setjmp frame so that nothing here needs to survive a longjmp.
bool Encode(const IndexedImage& image, const std::vector<png_color>& colours,
            const std::vector<png_const_bytep>& rows, PngSink& sink) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &sink, OnPngWrite, OnPngFlush);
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

Status EncodeUnguarded(const IndexedImage& image, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  bytes.reserve(std::size_t{1} << 16);
  std::vector<png_color> colours(256);
  std::vector<png_const_bytep> rows(image.height);
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {(*image.palette)[i][0], (*image.palette)[i][1], (*image.palette)[i][2]};
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    rows[y] = image.pixels + static_cast<std::size_t>(y) * image.width;
  }
  PngSink sink{&bytes, {}};
  if (!Encode(image, colours, rows, sink)) {
    // libpng names what failed; its structures alone fail without a word.
    return Status::Output(sink.message.empty() ? std::strerror(ENOMEM) : sink.message);
  }
  return {};
}

}  // namespace

Status EncodeIndexedPng(const IndexedImage& image, std::vector<std::uint8_t>& bytes) {
  return Guarded([&] { return EncodeUnguarded(image, bytes); });
}

Status WriteIndexedPng(const std::string& path, const IndexedImage& image) {
  std::vector<std::uint8_t> bytes;
  Status status = EncodeIndexedPng(image, bytes);
  OutputFile file;
  if (status.ok()) status = Guarded([&] { return OutputFile::Create(FolderOf(path), file); });
  if (status.ok()) status = file.Write(bytes.data(), bytes.size());
  if (status.ok()) status = file.CommitAs(path);
  if (!status.ok()) return status.Prefixed("cannot write " + Printable(path) + ": ");
  return {};
}

}  // namespace host::capture
