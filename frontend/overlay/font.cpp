/*
 * Keeps the glyphs in one constant table, found by character code times glyph height.
 */
#include "frontend/overlay/font.h"

#include <array>

namespace overlay {
namespace {

constexpr std::array<std::uint8_t, 256 * kGlyphHeight> kFont = {
#include "frontend/overlay/font_8x16.inc"
};

}  // namespace

// The span points into the constant table, so it stays valid; character 65 starts at byte 1040.
std::span<const std::uint8_t, kGlyphHeight> Glyph(std::uint8_t character) {
  return std::span<const std::uint8_t, kGlyphHeight>(
      kFont.data() + static_cast<std::size_t>(character) * kGlyphHeight, kGlyphHeight);
}

}  // namespace overlay
