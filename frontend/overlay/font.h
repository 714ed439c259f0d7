// The 8 x 16 font of the text screen and the on-screen messages: the 256
// characters of code page 437, as the VGA's text mode draws them. Each glyph
// is 16 bytes, one a row from the top, the leftmost pixel in bit 7. The
// glyphs come from Debian's console fonts (see FONTS and tools/make_font.py).
#pragma once

#include <cstdint>
#include <span>

namespace overlay {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;

std::span<const std::uint8_t, kGlyphHeight> Glyph(std::uint8_t character);

}  // namespace overlay
