#include "pc/dac.h"

#include <algorithm>

namespace pc {

void Dac::WriteIndex(std::uint8_t index) {
  writeIndex = index;
  component = 0;
}

void Dac::WriteData(std::uint8_t value) {
  const auto six = static_cast<std::uint8_t>(value & 0x3Fu);
  if (entries[writeIndex][component] != six) {
    entries[writeIndex][component] = six;
    wide[writeIndex][component] = Expand6To8(six);
    ++changes;
  }
  if (++component == 3) {
    component = 0;
    writeIndex = static_cast<std::uint8_t>(writeIndex + 1u);
  }
}

std::uint64_t Dac::WriteEntries(std::uint8_t first, const std::uint8_t* rgb, std::size_t count) {
  static_assert(sizeof(entries) == 256 * 3 && sizeof(wide) == 256 * 3);
  // The entries as the 768 bytes they are, so that a run of them is one loop
  // over bytes, without branches, that the compiler does many bytes at a time.
  auto* sixes = reinterpret_cast<std::uint8_t*>(entries.data());
  auto* widened = reinterpret_cast<std::uint8_t*>(wide.data());
  std::uint64_t changed = 0;
  std::size_t index = first;
  while (count > 0) {
    const std::size_t run = std::min(count, entries.size() - index);  // up to entry 255
    std::uint32_t runChanged = 0;
    std::uint8_t* six = sixes + 3 * index;
    std::uint8_t* eight = widened + 3 * index;
    for (std::size_t i = 0; i < 3 * run; ++i) {
      const auto value = static_cast<std::uint8_t>(rgb[i] & 0x3Fu);
      runChanged += six[i] != value ? 1u : 0u;
      six[i] = value;
      eight[i] = Expand6To8(value);
    }
    changed += runChanged;
    rgb += 3 * run;
    count -= run;
    index = (index + run) % entries.size();
  }
  changes += changed;
  writeIndex = static_cast<std::uint8_t>(index);
  component = 0;
  return changed;
}

void Dac::Load(const std::array<Rgb6, 256>& palette) {
  if (entries != palette) ++changes;
  entries = palette;
  wide = ExpandPalette(*this);
  writeIndex = 0;
  component = 0;
}

Palette8 ExpandPalette(const Dac& dac) {
  Palette8 out{};
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) out[i][c] = Expand6To8(dac.entries[i][c]);
  }
  return out;
}

namespace {

std::array<Rgb6, 256> MakeDefaultPalette() {
  std::array<Rgb6, 256> p{};
  // The 16 EGA colours: bit 0 blue, bit 1 green, bit 2 red, bit 3 bright; colour 6 is brown.
  for (unsigned i = 0; i < 16; ++i) {
    const std::uint8_t base = (i & 8u) ? 21 : 0;
    const std::uint8_t on = (i & 8u) ? 63 : 42;
    p[i] = {static_cast<std::uint8_t>((i & 4u) ? on : base),
            static_cast<std::uint8_t>((i & 2u) ? on : base),
            static_cast<std::uint8_t>((i & 1u) ? on : base)};
  }
  p[6] = {42, 21, 0};
  // 16 greys from black to white.
  static constexpr std::uint8_t kGreys[16] = {0,  5,  8,  11, 14, 17, 20, 24,
                                              28, 32, 36, 40, 45, 50, 56, 63};
  for (unsigned i = 0; i < 16; ++i) p[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  // Nine rings of 24 hues: blue, magenta, red, yellow, green, cyan and back, four
  // steps between neighbours; each ring has a top and a floor value.
  static constexpr std::uint8_t kRings[9][2] = {{63, 0},  {63, 31}, {63, 45}, {28, 0}, {28, 14},
                                                {28, 20}, {16, 0},  {16, 8},  {16, 11}};
  unsigned index = 32;
  for (const auto& ring : kRings) {
    const int hi = ring[0];
    const int lo = ring[1];
    for (int h = 0; h < 24; ++h) {
      // Each component follows a trapezoid over the ring of 24 hues.
      auto level = [&](int phase) {
        const int x = ((h - phase) % 24 + 24) % 24;
        int t;  // 0..4, how far towards the top
        if (x < 4) {
          t = x;
        } else if (x < 12) {
          t = 4;
        } else if (x < 16) {
          t = 16 - x;
        } else {
          t = 0;
        }
        return static_cast<std::uint8_t>(lo + (hi - lo) * t / 4);
      };
      p[index++] = {level(0), level(16), level(8)};
    }
  }
  return p;  // entries 248-255 stay black
}

}  // namespace

const std::array<Rgb6, 256>& DefaultPalette() {
  static const std::array<Rgb6, 256> kPalette = MakeDefaultPalette();
  return kPalette;
}

}  // namespace pc
