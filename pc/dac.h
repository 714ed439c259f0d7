// The VGA DAC: 256 palette entries of three 6-bit components.
//
// Port 3C8h sets the write index; port 3C9h takes red, green and blue in three
// writes and keeps the low 6 bits of each. After the blue write the index moves
// on by one, wrapping at 256, as on the real card. The DAC also keeps its
// entries widened to 8 bits, updated with each write, so that whatever shows
// the colours never widens them itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace pc {

inline constexpr std::uint16_t kDacWriteIndexPort = 0x3C8;
inline constexpr std::uint16_t kDacDataPort = 0x3C9;

using Rgb6 = std::array<std::uint8_t, 3>;
// The 256 DAC entries as 8-bit RGB triples, for whatever shows them.
using Palette8 = std::array<std::array<std::uint8_t, 3>, 256>;

// A 6-bit DAC value as an 8-bit intensity: round(v * 255 / 63), so 63 gives 255.
constexpr std::uint8_t Expand6To8(std::uint8_t v) {
  const unsigned six = v & 0x3Fu;
  return static_cast<std::uint8_t>((six * 255u + 31u) / 63u);
}

struct Dac {
  std::array<Rgb6, 256> entries{};
  // `entries` widened to 8 bits; kept in step by WriteData and Load (code
  // that sets `entries` directly, as a test may, calls Load instead).
  Palette8 wide{};
  // Bumped whenever an entry changes its value.
  std::uint64_t changes = 0;
  std::uint8_t writeIndex = 0;
  std::uint8_t component = 0;  // 0 red, 1 green, 2 blue

  void WriteIndex(std::uint8_t index);
  void WriteData(std::uint8_t value);
  // The same as WriteIndex and three WriteData for each of `count` entries
  // from `first` on, the index wrapping at 256, their red, green and blue in
  // turn in `rgb` (3 x `count` values). Returns how many components changed.
  std::uint64_t WriteEntries(std::uint8_t first, const std::uint8_t* rgb, std::size_t count);
  // Load all 256 entries at once, as the BIOS does on a mode set.
  void Load(const std::array<Rgb6, 256>& palette);
};

Palette8 ExpandPalette(const Dac& dac);

// The palette the BIOS loads when it sets mode 13h: 16 EGA colours, 16 greys,
// then nine 24-step hue rings of falling brightness and saturation, then black.
const std::array<Rgb6, 256>& DefaultPalette();

}  // namespace pc
