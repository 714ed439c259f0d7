/*
 * Hashes a byte range and spells a hash as text, keeping no state between calls.
 */
#include "frontend/base/digest.h"

namespace host {

std::uint32_t Fnv1a32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t hash = kFnvOffsetBasis;
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= data[i];
    hash *= kFnvPrime;
  }
  return hash;
}

std::array<char, 9> DigestHex(std::uint32_t digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::array<char, 9> text{};
  // Highest nibble first, shifting by 28 down to 0: 0x1A gives "0000001a".
  for (int i = 0; i < 8; ++i)
    text[static_cast<std::size_t>(i)] = kHex[(digest >> (28 - 4 * i)) & 0xFu];
  text[8] = '\0';
  return text;
}

}  // namespace host
