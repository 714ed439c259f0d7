/*
 * Decodes UTF-8 one sequence at a time and finds each character in two tables laid out in the code
 * page's own order, so that a position in a table gives the byte. ToCodePage437 splits the input
 * and recovers from bad bytes; ToByte does the lookup. One sequence gives one byte, so the length
 * of the result is also its width in characters.
 */
#include "frontend/overlay/code_page.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace overlay {
namespace {

// The characters of code page 437 from 80h to FFh.
constexpr std::array<char32_t, 128> kHigh = {
    U'Ç', U'ü', U'é', U'â', U'ä', U'à', U'å', U'ç',      U'ê', U'ë', U'è', U'ï', U'î', U'ì', U'Ä',
    U'Å', U'É', U'æ', U'Æ', U'ô', U'ö', U'ò', U'û',      U'ù', U'ÿ', U'Ö', U'Ü', U'¢', U'£', U'¥',
    U'₧', U'ƒ', U'á', U'í', U'ó', U'ú', U'ñ', U'Ñ',      U'ª', U'º', U'¿', U'⌐', U'¬', U'½', U'¼',
    U'¡', U'«', U'»', U'░', U'▒', U'▓', U'│', U'┤',      U'╡', U'╢', U'╖', U'╕', U'╣', U'║', U'╗',
    U'╝', U'╜', U'╛', U'┐', U'└', U'┴', U'┬', U'├',      U'─', U'┼', U'╞', U'╟', U'╚', U'╔', U'╩',
    U'╦', U'╠', U'═', U'╬', U'╧', U'╨', U'╤', U'╥',      U'╙', U'╘', U'╒', U'╓', U'╫', U'╪', U'┘',
    U'┌', U'█', U'▄', U'▌', U'▐', U'▀', U'α', U'ß',      U'Γ', U'π', U'Σ', U'σ', U'µ', U'τ', U'Φ',
    U'Θ', U'Ω', U'δ', U'∞', U'φ', U'ε', U'∩', U'≡',      U'±', U'≥', U'≤', U'⌠', U'⌡', U'÷', U'≈',
    U'°', U'∙', U'·', U'√', U'ⁿ', U'²', U'■', U'\u00A0',
};
// The pictures of 01h to 1Fh.
constexpr std::array<char32_t, 31> kLow = {
    U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼', U'►',
    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼',
};

// ASCII passes first and unchanged, control codes included. The rest is searched for in order:
// U'é' is at index 2 of kHigh and becomes 82h.
char ToByte(char32_t c) {
  if (c < 0x80) return static_cast<char>(c);
  if (c == U'×') return 'x';  // not in the code page; the letter reads as well
  if (c == U'⌂') return static_cast<char>(0x7F);
  if (const auto* at = std::find(kHigh.begin(), kHigh.end(), c); at != kHigh.end()) {
    return static_cast<char>(0x80 + (at - kHigh.begin()));
  }
  if (const auto* at = std::find(kLow.begin(), kLow.end(), c); at != kLow.end()) {
    // The table starts at 01h, not 00h, hence the 1: U'☺' at index 0 becomes 01h.
    return static_cast<char>(1 + (at - kLow.begin()));
  }
  return '?';
}

}  // namespace

std::string ToCodePage437(std::string_view utf8) {
  std::string out;
  // Each output byte uses up at least one input byte, so this room is enough.
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<std::uint8_t>(utf8[i]);
    std::size_t length = 0;
    char32_t c = 0;
    // The high bits of the lead byte give the length. A stray continuation byte, or F8h and above,
    // matches no case and leaves the length 0, which counts as malformed.
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0u) == 0xC0u) {
      length = 2;
      c = lead & 0x1Fu;
    } else if ((lead & 0xF0u) == 0xE0u) {
      length = 3;
      c = lead & 0x0Fu;
    } else if ((lead & 0xF8u) == 0xF0u) {
      length = 4;
      c = lead & 0x07u;
    }
    // Tested before the loop reads on, so a sequence cut off by the end of the text is not read
    // past it.
    bool good = length != 0 && i + length <= utf8.size();
    for (std::size_t k = 1; good && k < length; ++k) {
      const auto next = static_cast<std::uint8_t>(utf8[i + k]);
      good = (next & 0xC0u) == 0x80u;
      // Each continuation byte adds six bits: C3h A9h gives 3, then 3 * 64 + 29h = E9h, which is
      // U'é'.
      c = (c << 6) | (next & 0x3Fu);
    }
    if (!good) {
      // Only one byte is skipped, so a good character right after a broken lead byte is still
      // decoded. Each leftover continuation byte then gives a '?' of its own.
      out += '?';
      ++i;
      continue;
    }
    out += ToByte(c);
    i += length;
  }
  return out;
}

}  // namespace overlay
