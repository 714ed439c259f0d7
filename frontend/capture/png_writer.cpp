/*
 * Encodes a palette image as a PNG in memory, then writes those bytes out as a file. The encoding
 * is finished before the output file is created, so an encoding failure never touches the folder.
 * The library is loaded first, because the callbacks and Encode use its table without checking. A
 * libpng error is stored in the PngSink and jumps back into Encode, whose false return becomes a
 * Status carrying that text.
 */
#include "frontend/capture/png_writer.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "frontend/base/quote.h"
#include "frontend/capture/picture_libraries.h"
#include "frontend/capture/resource_guard.h"

namespace host::capture {
namespace {

// libpng, loaded before any of the functions below is called.
const PngLibrary& Png() {
  return *LoadPng().value();
}

// One sink serves as both libpng's error pointer and its write pointer; `bytes` belongs to the
// caller.
struct PngSink {
  std::vector<std::uint8_t>* bytes;
  std::string message;
};

// Must not return, as libpng requires of an error handler, so the text is copied before the jump.
extern "C" void OnPngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<PngSink*>(Png().getErrorPtr(png));
  sink->message = message;
  Png().longJump(png, 1);
}

// Given to libpng because without a handler it would print warnings to stderr.
extern "C" void OnPngWarning(png_structp, png_const_charp) {}

extern "C" void OnPngWrite(png_structp png, png_bytep data, png_size_t size) {
  auto* sink = static_cast<PngSink*>(Png().getIoPtr(png));
  // A C++ exception must not unwind through libpng's C frames, so it is turned into a libpng
  // error.
  try {
    sink->bytes->insert(sink->bytes->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    Png().error(png, "out of memory");
  }
}

// The bytes go to memory, so there is nothing to flush; with no function given, libpng would treat
// the sink as a FILE.
extern "C" void OnPngFlush(png_structp) {}

// Kept apart from the setjmp frame so that nothing here needs to survive a longjmp.
bool Encode(const IndexedImage& image, const std::vector<png_color>& colours,
            const std::vector<png_const_bytep>& rows, PngSink& sink) {
  const PngLibrary& lib = Png();
  png_structp png = lib.createWriteStruct(PNG_LIBPNG_VER_STRING, &sink, OnPngError, OnPngWarning);
  if (png == nullptr) return false;
  png_infop info = lib.createInfoStruct(png);
  if (info == nullptr) {
    lib.destroyWriteStruct(&png, nullptr);
    return false;
  }
  // png_jmpbuf(png), through the table.
  if (setjmp(*lib.setLongjmpFn(png, longjmp, sizeof(jmp_buf)))) {
    // An error in any libpng call below lands here. Both pointers were last set before setjmp, so
    // they still hold their values.
    lib.destroyWriteStruct(&png, &info);
    return false;
  }
  lib.setWriteFn(png, &sink, OnPngWrite, OnPngFlush);
  lib.setCompressionLevel(png, 6);
  lib.setIhdr(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
              PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.setPlte(png, info, colours.data(), 256);
  if (image.aspectX != 0 && image.aspectY != 0) {
    // pHYs counts pixels per unit, the inverse of a pixel's shape, hence the swap: pixels 5 wide
    // and 6 high are stored as 6 per unit across and 5 down.
    lib.setPhys(png, info, image.aspectY, image.aspectX, PNG_RESOLUTION_UNKNOWN);
  }
  lib.writeInfo(png, info);
  lib.writeImage(png, const_cast<png_bytepp>(rows.data()));
  lib.writeEnd(png, nullptr);
  lib.destroyWriteStruct(&png, &info);
  return true;
}

Status EncodeUnguarded(const IndexedImage& image, std::vector<std::uint8_t>& bytes) {
  if (Status loaded = LoadPngWriter(); !loaded.ok()) return loaded;
  bytes.clear();
  bytes.reserve(std::size_t{1} << 16);
  std::vector<png_color> colours(256);
  std::vector<png_const_bytep> rows(image.height);
  for (std::size_t i = 0; i < 256; ++i) {
    colours[i] = {(*image.palette)[i][0], (*image.palette)[i][1], (*image.palette)[i][2]};
  }
  for (std::uint32_t y = 0; y < image.height; ++y) {
    // Rows lie end to end without padding: at width 320, row 2 starts at byte 640. The cast keeps
    // the product from wrapping at 32 bits.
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

Status LoadPngWriter() {
  if (const Result<const PngLibrary*> loaded = LoadPng(); !loaded.ok()) return loaded.error();
  return {};
}

// After a failure `bytes` may hold part of a file, so use it only when the status is ok.
Status EncodeIndexedPng(const IndexedImage& image, std::vector<std::uint8_t>& bytes) {
  return Guarded([&] { return EncodeUnguarded(image, bytes); });
}

Status WriteIndexedPng(const std::string& path, const IndexedImage& image) {
  std::vector<std::uint8_t> bytes;
  Status status = EncodeIndexedPng(image, bytes);
  // Each step runs only if the last succeeded; on a failure the destructor of `file` removes the
  // temporary file.
  OutputFile file;
  if (status.ok()) status = Guarded([&] { return OutputFile::Create(FolderOf(path), file); });
  if (status.ok()) status = file.Write(bytes.data(), bytes.size());
  if (status.ok()) status = file.CommitAs(path);
  if (!status.ok()) return status.Prefixed("cannot write " + Printable(path) + ": ");
  return {};
}

}  // namespace host::capture
