// 8-bit indexed PNG files with a 256-colour palette, written with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/capture/output_files.h"
#include "frontend/platform/result.h"
#include "pc/dac.h"

namespace host::capture {

using pc::Palette8;

struct IndexedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* pixels = nullptr;  // width * height bytes, row-major
  const Palette8* palette = nullptr;
  // Pixel aspect (horizontal : vertical) recorded in a pHYs chunk, or 0 for none.
  std::uint32_t aspectX = 0;
  std::uint32_t aspectY = 0;
};

// Loads libpng now (see picture_libraries.h), so that a run that will write
// PNG files is refused before anything is made on a machine without it.
Status LoadPngWriter();

// The PNG file of `image`; its bytes depend on the image alone. A failure's
// message is libpng's reason.
Status EncodeIndexedPng(const IndexedImage& image, std::vector<std::uint8_t>& bytes);

// Writes `image` as the file `path` (see output_files.h: it appears only when
// complete, replacing a file of that name whole). The message of a failure
// names `path` and the cause.
Status WriteIndexedPng(const std::string& path, const IndexedImage& image);

}  // namespace host::capture
