// 8-bit indexed PNG files with a 256-colour palette, written with libpng.
#pragma once

#include <cstdint>
#include <string>

#include "pc/dac.h"

namespace host {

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

// Writes `image` to `path` through a temporary file in the same folder that is
// renamed into place only when complete, so no half-written file is left. The
// bytes depend on the image alone. On failure returns false with a reason.
bool WriteIndexedPng(const std::string& path, const IndexedImage& image, std::string& error);
// Writes `image` straight to `path` (a temporary file of the caller's), naming
// `name` in the reason on failure; a failed file is removed.
bool WriteIndexedPngAs(const std::string& path, const std::string& name, const IndexedImage& image,
                       std::string& error);

}  // namespace host
