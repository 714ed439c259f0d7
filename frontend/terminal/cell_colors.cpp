/*
 * Turns 24-bit colours into terminal pens and back, judging nearness in Oklab but averaging
 * colours in linear light. A single colour is matched by trying each pen of a range; two stacked
 * pixels go through PenPairs, which weighs pens for both together and remembers the result.
 * SetDepth has to come before For, since it fills the pens that For and its helpers search. At
 * depths without a pen table, colours pass through unchanged.
 */
#include "frontend/terminal/cell_colors.h"

#include <algorithm>
#include <cmath>

namespace host::term {
namespace {

// As 0xRRGGBB, indexed by pen number.
constexpr std::array<std::uint32_t, 16> kAnsi = {
    0x000000, 0xCD0000, 0x00CD00, 0xCDCD00, 0x0000EE, 0xCD00CD, 0x00CDCD, 0xE5E5E5,
    0x7F7F7F, 0xFF0000, 0x00FF00, 0xFFFF00, 0x5C5CFF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};
// The steps are uneven (95, then 40 each), so a level can't be computed by one multiplication.
constexpr std::array<std::uint8_t, 6> kCube = {0, 95, 135, 175, 215, 255};
// Pens near each colour tried in pairs.
constexpr std::size_t kCandidates = 6;
// How much a pen's own distance from its pixel counts beside the pair's mix:
// enough that a pair is never two far colours that happen to mix right.
constexpr float kOwnWeight = 0.5f;
// Pairs remembered before the memory is cleared (a frame has a few thousand).
constexpr std::size_t kCacheLimit = 1u << 16;

// Decodes an sRGB byte to linear light from 0 to 1. The table is built once, on the first call.
const std::array<float, 256>& LinearTable() {
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
      const double c = static_cast<double>(i) / 255.0;
      t[i] = static_cast<float>(c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return t;
  }();
  return table;
}

std::array<float, 3> Linear(std::uint32_t rgb) {
  const auto& t = LinearTable();
  return {t[(rgb >> 16) & 0xFFu], t[(rgb >> 8) & 0xFFu], t[rgb & 0xFFu]};
}

// The cube roots make this non-linear, so colours must be averaged before the call, not after.
Oklab LinearToOklab(const std::array<float, 3>& c) {
  const float l = std::cbrt(0.4122214708f * c[0] + 0.5363325363f * c[1] + 0.0514459929f * c[2]);
  const float m = std::cbrt(0.2119034982f * c[0] + 0.6806995451f * c[1] + 0.1073969566f * c[2]);
  const float s = std::cbrt(0.0883024619f * c[0] + 0.2817188376f * c[1] + 0.6299787005f * c[2]);
  return {0.2104542553f * l + 0.7936177850f * m - 0.0040720468f * s,
          1.9779984951f * l - 2.4285922050f * m + 0.4505937099f * s,
          0.0259040371f * l + 0.7827717662f * m - 0.8086757660f * s};
}

// Searches pens from `first` up to but not including `end`. The counter is unsigned because a byte
// could never reach an `end` of 256. On a tie the lowest pen stays.
std::uint8_t NearestOf(std::uint32_t rgb, unsigned first, unsigned end) {
  const Oklab lab = ToOklab(rgb);
  std::uint8_t best = static_cast<std::uint8_t>(first);
  float bestDistance = INFINITY;
  for (unsigned pen = first; pen < end; ++pen) {
    const float distance = Distance(lab, ToOklab(XtermColor(static_cast<std::uint8_t>(pen))));
    if (distance < bestDistance) {
      bestDistance = distance;
      best = static_cast<std::uint8_t>(pen);
    }
  }
  return best;
}

}  // namespace

std::uint32_t PackRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) | b;
}

std::uint32_t XtermColor(std::uint8_t pen) {
  if (pen < 16u) return kAnsi[pen];
  if (pen >= 232u) {
    // Greys run from 8 (pen 232) to 238 (pen 255).
    const auto v = static_cast<std::uint8_t>(8u + 10u * (pen - 232u));
    return PackRgb(v, v, v);
  }
  // Base 6 digits, red highest: pen 110 gives n = 94, digits 2, 3, 4, so levels 135, 175, 215.
  const unsigned n = pen - 16u;
  return PackRgb(kCube[n / 36u], kCube[(n / 6u) % 6u], kCube[n % 6u]);
}

std::uint32_t AnsiColor(std::uint8_t pen) {
  return kAnsi[pen & 15u];
}

Oklab ToOklab(std::uint32_t rgb) {
  return LinearToOklab(Linear(rgb));
}

Oklab MixOklab(std::uint32_t first, std::uint32_t second) {
  const auto x = Linear(first);
  const auto y = Linear(second);
  return LinearToOklab({(x[0] + y[0]) * 0.5f, (x[1] + y[1]) * 0.5f, (x[2] + y[2]) * 0.5f});
}

float Distance(const Oklab& x, const Oklab& y) {
  const float dl = x.l - y.l;
  const float da = x.a - y.a;
  const float db = x.b - y.b;
  return std::sqrt(dl * dl + da * da + db * db);
}

std::uint8_t Nearest256(std::uint32_t rgb) {
  // Skips pens 0 to 15, whose colours terminals commonly let the user change; black therefore
  // gives 16, not 0.
  return NearestOf(rgb, 16, 256);
}

std::uint8_t Nearest16(std::uint32_t rgb) {
  return NearestOf(rgb, 0, 16);
}

// The result is a pen number or an RGB value depending on `depth`, so ShownColor needs the same
// depth to read it back.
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

std::uint32_t ShownColor(std::uint32_t value, ColorDepth depth) {
  if (depth == ColorDepth::k256 || depth == ColorDepth::k16) {
    return XtermColor(static_cast<std::uint8_t>(value & 0xFFu));
  }
  return value;
}

void MapPalette(const pc::Palette8& palette, ColorDepth depth, ColorTable& table) {
  for (std::size_t i = 0; i < palette.size(); ++i) {
    table[i] = ColorAtDepth(PackRgb(palette[i][0], palette[i][1], palette[i][2]), depth);
  }
}

void PenPairs::SetDepth(ColorDepth depth) {
  depth_ = depth;
  // Remembered pairs hold pens of the previous depth.
  cache_.clear();
  pens_.clear();
  unsigned first = 0;
  unsigned end = 0;
  if (depth == ColorDepth::k256) {
    first = 16;
    end = 256;
  } else if (depth == ColorDepth::k16) {
    end = 16;
  }
  for (unsigned pen = first; pen < end; ++pen) {
    const std::uint32_t rgb = XtermColor(static_cast<std::uint8_t>(pen));
    pens_.push_back({pen, rgb, ToOklab(rgb), Linear(rgb)});
  }
}

PenPairs::Pair PenPairs::For(std::uint32_t top, std::uint32_t bottom, bool odd) {
  if (pens_.empty()) return {top, bottom};
  // Unique only while `bottom` fits in 24 bits; higher bits would run into `top`.
  const std::uint64_t key = (static_cast<std::uint64_t>(top) << 24) | bottom;
  auto found = cache_.find(key);
  if (found == cache_.end()) {
    // Cleared before the insertion, so `found` stays valid.
    if (cache_.size() >= kCacheLimit) cache_.clear();
    found = cache_.emplace(key, Choose(top, bottom)).first;
  }
  Pair pair = found->second;
  // Works on the copy, leaving the remembered pair as it was. Swapping is harmless only for equal
  // pixels: the mix and the cost stay the same, whereas unequal ones would get each other's pen.
  if (odd && top == bottom) std::swap(pair.top, pair.bottom);
  return pair;
}

// Keeps the closest pens in a small sorted array by insertion, then appends them to `out` without
// clearing it, so that two calls build one list free of duplicates.
void PenPairs::Nearest(const Oklab& lab, std::vector<std::size_t>& out) const {
  std::array<std::pair<float, std::size_t>, kCandidates> best{};
  best.fill({INFINITY, 0});
  for (std::size_t i = 0; i < pens_.size(); ++i) {
    const float d = Distance(lab, pens_[i].lab);
    if (d >= best.back().first) continue;
    std::size_t at = best.size() - 1u;
    while (at > 0 && best[at - 1u].first > d) {
      best[at] = best[at - 1u];
      --at;
    }
    best[at] = {d, i};
  }
  for (const auto& [d, i] : best) {
    // Slots still at infinity were never filled, as when there are fewer pens than slots.
    if (std::isfinite(d) && std::find(out.begin(), out.end(), i) == out.end()) out.push_back(i);
  }
}

// Tries every ordered pair from the 6 to 12 pens near either pixel. Needs a non-empty `pens_`,
// which For checks, or `near_.front()` would have nothing to read.
PenPairs::Pair PenPairs::Choose(std::uint32_t top, std::uint32_t bottom) {
  const Oklab topLab = ToOklab(top);
  const Oklab bottomLab = ToOklab(bottom);
  const Oklab target = MixOklab(top, bottom);
  near_.clear();
  Nearest(topLab, near_);
  Nearest(bottomLab, near_);
  Pair best{pens_[near_.front()].value, pens_[near_.front()].value};
  float bestCost = INFINITY;
  for (const std::size_t p : near_) {
    const Pen& upper = pens_[p];
    const float upperOwn = Distance(upper.lab, topLab);
    for (const std::size_t q : near_) {
      const Pen& lower = pens_[q];
      const Oklab mix = LinearToOklab({(upper.linear[0] + lower.linear[0]) * 0.5f,
                                       (upper.linear[1] + lower.linear[1]) * 0.5f,
                                       (upper.linear[2] + lower.linear[2]) * 0.5f});
      // Each pen's own error weighs 0.25. For two 0xBCBCBC pixels, black with white mixes almost
      // exactly right, yet costs about 0.25 * (0.79 + 0.21) = 0.25, while pen 250, that very grey,
      // costs 0 when used twice.
      const float cost =
          Distance(mix, target) + kOwnWeight * 0.5f * (upperOwn + Distance(lower.lab, bottomLab));
      if (cost < bestCost) {
        bestCost = cost;
        best = {upper.value, lower.value};
      }
    }
  }
  return best;
}

}  // namespace host::term
