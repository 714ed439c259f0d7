#include "frontend/terminal/cell_colors.h"

namespace host::term {
namespace {

constexpr std::array<std::uint32_t, 16> kAnsi = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
constexpr std::array<std::uint8_t, 6> kCube = {0, 95, 135, 175, 215, 255};

std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
  const auto d = [](std::uint32_t x, std::uint32_t y, unsigned shift) {
    const std::int32_t v = static_cast<std::int32_t>((x >> shift) & 0xFFu) -
                           static_cast<std::int32_t>((y >> shift) & 0xFFu);
    return static_cast<std::uint32_t>(v * v);
  };
  // Weighted for the eye: green counts most, blue least.
  return 3u * d(a, b, 16) + 4u * d(a, b, 8) + 2u * d(a, b, 0);
}

}  // namespace

std::uint32_t PackRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

std::uint32_t XtermColor(std::uint8_t pen) {
  if (pen < 16u) return kAnsi[pen];
  if (pen >= 232u) {
    const auto v = static_cast<std::uint8_t>(8u + 10u * (pen - 232u));
    return PackRgb(v, v, v);
  }
  const unsigned n = pen - 16u;
  return PackRgb(kCube[n / 36u], kCube[(n / 6u) % 6u], kCube[n % 6u]);
}

std::uint8_t Nearest256(std::uint32_t rgb) {
  std::uint8_t best = 16;
  std::uint32_t bestDistance = UINT32_MAX;
  for (unsigned pen = 16; pen < 256u; ++pen) {
    const std::uint32_t distance = Distance(rgb, XtermColor(static_cast<std::uint8_t>(pen)));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(pen);
    }
  }
  return best;
}

std::uint8_t Nearest16(std::uint32_t rgb) {
  std::uint8_t best = 0;
  std::uint32_t bestDistance = UINT32_MAX;
  for (unsigned pen = 0; pen < 16u; ++pen) {
    const std::uint32_t distance = Distance(rgb, kAnsi[pen]);
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(pen);
    }
  }
  return best;
}

std::uint32_t ColorAtDepth(std::uint32_t rgb, ColorDepth depth) {
  switch (depth) {
    case ColorDepth::k256:
      return Nearest256(rgb);
    case ColorDepth::k16:
      return Nearest16(rgb);
    default:
      return rgb;
  }
}

void MapPalette(const pc::Palette8& palette, ColorDepth depth, ColorTable& table) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    table[i] = ColorAtDepth(PackRgb(palette[i][0], palette[i][1], palette[i][2]), depth);
  }
}

}  // namespace host::term
