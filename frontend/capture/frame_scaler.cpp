#include "frontend/capture/frame_scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frontend/capture/crt_beam.h"
#include "pc/video.h"

namespace host::capture {
namespace {

// (1 - w) p + w q for two XRGB pixels, two channels at a time. Every partial
// sum stays below 2^32: a channel pair 0x00FF00FF times 256 is 0xFF00FF00.
inline std::uint32_t Blend(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((p & 0x00FF00u) * v + (q & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

// (1 - w) p + w q for each byte of `pixels` XRGB pixels: the same as Blend on
// every pixel (the alpha bytes, 0xFF in both, stay 0xFF), in a form the
// compiler turns into vector code.
void BlendRow(const std::uint32_t* p, const std::uint32_t* q, std::uint32_t* out,
              std::size_t pixels, std::uint32_t w) {
  const auto* a = reinterpret_cast<const std::uint8_t*>(p);
  const auto* b = reinterpret_cast<const std::uint8_t*>(q);
  auto* o = reinterpret_cast<std::uint8_t*>(out);
  const auto wb = static_cast<std::uint16_t>(w);
  const auto wa = static_cast<std::uint16_t>(256 - w);
  for (std::size_t i = 0; i < pixels * 4; ++i) {
    // At most 255 * 256: the sum fits 16 bits.
    o[i] = static_cast<std::uint8_t>(
        static_cast<std::uint16_t>(std::uint16_t{a[i]} * wa + std::uint16_t{b[i]} * wb) >> 8);
  }
}

// Each of the 320 pixels of `row` k times.
void Widen(const std::uint32_t* row, std::size_t k, std::uint32_t* out) {
#if defined(__SSE2__)
  // Four pixels at a time, with whole 16-byte stores.
  const auto* in = reinterpret_cast<const __m128i*>(row);
  auto* o = reinterpret_cast<__m128i*>(out);
  switch (k) {
    case 2:
      for (std::size_t i = 0; i < pc::kScreenWidth / 4; ++i) {
        const __m128i v = _mm_loadu_si128(in + i);
        _mm_storeu_si128(o + 2 * i, _mm_unpacklo_epi32(v, v));
        _mm_storeu_si128(o + 2 * i + 1, _mm_unpackhi_epi32(v, v));
      }
      return;
    case 3:
      for (std::size_t i = 0; i < pc::kScreenWidth / 4; ++i) {
        const __m128i v = _mm_loadu_si128(in + i);
        _mm_storeu_si128(o + 3 * i, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 0, 0)));
        _mm_storeu_si128(o + 3 * i + 1, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 1, 1)));
        _mm_storeu_si128(o + 3 * i + 2, _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 2)));
      }
      return;
    default:
      if (k >= 4) {
        // Each pixel as four, at the start of its run and onwards, the last
        // four ending where the run ends (overlapping where k is not a
        // multiple of four).
        for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
          const __m128i c = _mm_set1_epi32(static_cast<int>(row[x]));
          std::uint32_t* run = out + x * k;
          for (std::size_t j = 0; j + 4 <= k; j += 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(run + j), c);
          }
          _mm_storeu_si128(reinterpret_cast<__m128i*>(run + k - 4), c);
        }
        return;
      }
      break;
  }
#endif
  if (k == 1) {
    std::memcpy(out, row, pc::kScreenWidth * sizeof *row);
    return;
  }
  for (std::size_t x = 0; x < pc::kScreenWidth; ++x) std::fill_n(out + x * k, k, row[x]);
}

}  // namespace

std::vector<AxisTap> AxisTaps(int sourceLength, int outputLength, int prescale, Filter filter) {
  std::vector<AxisTap> taps(static_cast<std::size_t>(std::max(outputLength, 0)));
  if (sourceLength <= 0 || outputLength <= 0) return taps;
  const std::int64_t last = sourceLength - 1;
  const std::int64_t k = filter == Filter::kSharp ? std::max(prescale, 1) : 1;
  const std::int64_t middle = sourceLength * k;  // length after the integer pre-scale
  for (std::int64_t o = 0; o < outputLength; ++o) {
    AxisTap& tap = taps[static_cast<std::size_t>(o)];
    if (filter == Filter::kNearest) {
      // The source pixel under the centre of output pixel o.
      tap.a = tap.b = static_cast<std::uint16_t>(((2 * o + 1) * sourceLength) / (2 * outputLength));
      continue;
    }
    // The centre of o in pre-scaled pixels, less half a pixel, in 1/256ths:
    // ((o + 1/2) * middle / outputLength - 1/2) * 256.
    const std::int64_t pos = ((2 * o + 1) * middle * 256) / (2 * outputLength) - 128;
    const std::int64_t i = pos >= 0 ? pos / 256 : -1;
    // Back to source pixels: pre-scaled pixels i and i + 1, clamped at the
    // edges; where both lie in one source pixel there is nothing to blend.
    const std::int64_t a = std::clamp<std::int64_t>(i < 0 ? 0 : i / k, 0, last);
    const std::int64_t b = std::clamp<std::int64_t>((i + 1) / k, 0, last);
    const std::int64_t w = a == b ? 0 : pos - i * 256;
    tap.a = static_cast<std::uint16_t>(a);
    tap.b = static_cast<std::uint16_t>(w == 0 ? a : b);
    tap.weight = static_cast<std::uint16_t>(w);
  }
  return taps;
}

void FrameScaler::Configure(Size size, Filter filter, Size prescale) {
  if (configured_ && size == size_ && filter == filter_ && prescale == prescale_) return;
  configured_ = true;
  valid_ = false;
  size_ = size;
  filter_ = filter;
  prescale_ = prescale;
  const Size k = prescale.w > 0 && prescale.h > 0 ? prescale : Prescale(size, filter);
  crt_ = false;
  if (filter == Filter::kCrt) {
    // Sharp across the lines; down the picture the beam, or sharp where the
    // picture is too small for lines.
    columns_ = AxisTaps(static_cast<int>(pc::kScreenWidth), size.w, k.w, Filter::kSharp);
    CrtBeam crt = MakeCrtBeam(size.h);
    crt_ = !crt.rows.empty();
    rows_ = crt_ ? std::move(crt.rows)
                 : AxisTaps(static_cast<int>(pc::kScreenHeight), size.h, k.h, Filter::kSharp);
    beam_ = std::move(crt.beam);
    glowShare_ = crt.glow;
    glow_.resize(crt_ ? pc::kScreenHeight : 0);
    beamByIndex_.assign(crt_ ? beam_.size() : 0, 0);
    beamValid_ = false;
  } else {
    columns_ = AxisTaps(static_cast<int>(pc::kScreenWidth), size.w, k.w, filter);
    rows_ = AxisTaps(static_cast<int>(pc::kScreenHeight), size.h, k.h, filter);
  }
  forced_.assign(rows_.size(), false);
  columnsPlain_ = std::all_of(columns_.begin(), columns_.end(),
                              [](const AxisTap& tap) { return tap.weight == 0; });
  seams_.clear();
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    if (columns_[x].weight != 0) seams_.push_back(static_cast<std::uint16_t>(x));
  }
  columnFactor_ = 0;
  if (columnsPlain_ && size.w > 0 && size.w % static_cast<int>(pc::kScreenWidth) == 0) {
    columnFactor_ = static_cast<std::size_t>(size.w) / pc::kScreenWidth;
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      if (columns_[x].a != x / columnFactor_) columnFactor_ = 0;
    }
  }
  for (auto& row : wide_) row.assign(columnsPlain_ ? 0 : columns_.size(), 0);
}

const std::uint32_t* FrameScaler::Narrow(int sourceRow) {
  // Rows a and b of a blend are neighbours, so they never share a slot.
  const int slot = sourceRow & 1;
  std::uint32_t* out = narrow_[slot].data();
  if (narrowRow_[slot] == sourceRow) return out;
  const std::uint8_t* source = indices_ + static_cast<std::size_t>(sourceRow) * pc::kScreenWidth;
  for (std::size_t x = 0; x < pc::kScreenWidth; ++x) out[x] = colours_[source[x]];
  narrowRow_[slot] = sourceRow;
  return out;
}

const std::uint32_t* FrameScaler::Wide(int sourceRow) {
  const int slot = sourceRow & 1;
  std::uint32_t* out = wide_[slot].data();
  if (wideRow_[slot] == sourceRow) return out;
  const std::uint32_t* row = Narrow(sourceRow);
  for (std::size_t x = 0; x < columns_.size(); ++x) {
    const AxisTap& tap = columns_[x];
    const std::uint32_t p = row[tap.a];
    out[x] = tap.weight == 0 ? p : Blend(p, row[tap.b], tap.weight);
  }
  wideRow_[slot] = sourceRow;
  return out;
}

void FrameScaler::InvalidateRows(int first, int end) {
  first = std::max(first, 0);
  end = std::min(end, static_cast<int>(forced_.size()));
  for (int y = first; y < end; ++y) forced_[static_cast<std::size_t>(y)] = true;
}

const std::uint64_t* FrameScaler::Glow(int sourceRow) {
  std::uint64_t* out = glow_[static_cast<std::size_t>(sourceRow)].data();
  if (glowMade_[static_cast<std::size_t>(sourceRow)]) return out;
  glowMade_[static_cast<std::size_t>(sourceRow)] = true;
  const int last = static_cast<int>(pc::kScreenHeight) - 1;
  const auto rowAt = [&](int y) {
    return indices_ + static_cast<std::size_t>(std::clamp(y, 0, last)) * pc::kScreenWidth;
  };
  const std::uint8_t* up = rowAt(sourceRow - 1);
  const std::uint8_t* mid = rowAt(sourceRow);
  const std::uint8_t* down = rowAt(sourceRow + 1);
  // [1 2 1] down the rows, red and blue in the two 16-bit halves of one word
  // and green in another: each sum is at most 4 * 255. Two columns more at
  // each end repeat the edge pixels for the pass along the row.
  constexpr std::size_t kPad = 2;
  std::array<std::uint32_t, pc::kScreenWidth + 2 * kPad> rb;
  std::array<std::uint32_t, pc::kScreenWidth + 2 * kPad> g;
  for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
    const std::uint32_t p = colours_[up[x]];
    const std::uint32_t q = colours_[mid[x]];
    const std::uint32_t r = colours_[down[x]];
    rb[x + kPad] = (p & 0xFF00FFu) + 2 * (q & 0xFF00FFu) + (r & 0xFF00FFu);
    g[x + kPad] = ((p >> 8) & 0xFFu) + 2 * ((q >> 8) & 0xFFu) + ((r >> 8) & 0xFFu);
  }
  for (std::size_t i = 0; i < kPad; ++i) {
    rb[i] = rb[kPad];
    g[i] = g[kPad];
    rb[pc::kScreenWidth + kPad + i] = rb[pc::kScreenWidth + kPad - 1];
    g[pc::kScreenWidth + kPad + i] = g[pc::kScreenWidth + kPad - 1];
  }
  // [1 4 6 4 1] along the row: at most 64 * 255 a channel.
  for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
    const std::uint32_t sumRb = rb[x] + 4 * rb[x + 1] + 6 * rb[x + 2] + 4 * rb[x + 3] + rb[x + 4];
    const std::uint32_t sumG = g[x] + 4 * g[x + 1] + 6 * g[x + 2] + 4 * g[x + 3] + g[x + 4];
    out[x] = (std::uint64_t{glowShare_[(sumRb >> 22) & 0xFFu]} << 32) |
             (std::uint64_t{glowShare_[(sumG >> 6) & 0xFFu]} << 16) |
             glowShare_[(sumRb >> 6) & 0xFFu];
  }
  return out;
}

void FrameScaler::WidenNarrow(const std::uint32_t* row, std::uint32_t* out) {
  if (columnFactor_ != 0) {
    Widen(row, columnFactor_, out);
  } else if (columnsPlain_) {
    for (std::size_t x = 0; x < columns_.size(); ++x) out[x] = row[columns_[x].a];
  } else {
    // Nearest everywhere, then the few seams blended over it.
    for (std::size_t x = 0; x < columns_.size(); ++x) out[x] = row[columns_[x].a];
    for (const std::uint16_t x : seams_) {
      const AxisTap& tap = columns_[x];
      out[x] = Blend(row[tap.a], row[tap.b], tap.weight);
    }
  }
}

void FrameScaler::UpdateBeamColours() {
  // The logo's ramp changes 65 entries a frame; only those are made again.
  for (std::size_t i = 0; i < 256; ++i) {
    const std::uint32_t colour = colours_[i];
    if (beamValid_ && beamColours_[i] == colour) continue;
    beamColours_[i] = colour;
    for (std::size_t q = 0; q <= static_cast<std::size_t>(kCrtPhases) + 1; ++q) {
      const std::uint16_t* light = beam_.data() + q * 256;
      beamByIndex_[q * 256 + i] = (std::uint64_t{light[(colour >> 16) & 0xFFu]} << 32) |
                                  (std::uint64_t{light[(colour >> 8) & 0xFFu]} << 16) |
                                  light[colour & 0xFFu];
    }
  }
  beamValid_ = true;
}

void FrameScaler::DrawCrtRow(const AxisTap& tap, std::uint32_t* out) {
  const int phase = tap.weight & kCrtPhaseMask;
  const std::size_t none = static_cast<std::size_t>(kCrtPhases + 1) * 256;
  const std::uint64_t* lightA =
      beamByIndex_.data() +
      ((tap.weight & kCrtNoA) != 0 ? none : static_cast<std::size_t>(phase) * 256);
  const std::uint64_t* lightB =
      beamByIndex_.data() +
      ((tap.weight & kCrtNoB) != 0 ? none : static_cast<std::size_t>(kCrtPhases - phase) * 256);
  const std::uint8_t* a = indices_ + static_cast<std::size_t>(tap.a) * pc::kScreenWidth;
  const std::uint8_t* b = indices_ + static_cast<std::size_t>(tap.b) * pc::kScreenWidth;
  const std::uint64_t* glow = Glow(CrtGlowRow(tap));
  for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
    // Each lane at most 3 * 4284 (see crt_beam.cpp): no carry between lanes.
    const std::uint64_t light = lightA[a[x]] + lightB[b[x]] + glow[x];
    const auto red = static_cast<std::uint32_t>(light >> 36) & 0xFFFu;
    const auto green = static_cast<std::uint32_t>(light >> 20) & 0xFFFu;
    const auto blue = static_cast<std::uint32_t>(light >> 4) & 0xFFFu;
    crtNarrow_[x] = 0xFF000000u | (std::min<std::uint32_t>(red, 0xFFu) << 16) |
                    (std::min<std::uint32_t>(green, 0xFFu) << 8) |
                    std::min<std::uint32_t>(blue, 0xFFu);
  }
  WidenNarrow(crtNarrow_.data(), out);
}

void FrameScaler::DrawRow(const AxisTap& tap, std::uint32_t* out) {
  if (crt_) {
    DrawCrtRow(tap, out);
    return;
  }
  if (!columnsPlain_) {
    const std::uint32_t* a = Wide(tap.a);
    if (tap.weight == 0) {
      std::memcpy(out, a, columns_.size() * sizeof *a);
    } else {
      BlendRow(a, Wide(tap.b), out, columns_.size(), tap.weight);
    }
    return;
  }
  // No column blends: blending before widening gives the same pixels for a
  // fraction of the work.
  const std::uint32_t* row = Narrow(tap.a);
  if (tap.weight != 0) {
    BlendRow(row, Narrow(tap.b), blendedNarrow_.data(), pc::kScreenWidth, tap.weight);
    row = blendedNarrow_.data();
  }
  WidenNarrow(row, out);
}

void FrameScaler::FindChangedRows(const std::uint8_t* indices) {
  // A source row looks as before when its indices are the same and no palette
  // entry in the range it uses changed colour. before[i]: the entries below i
  // that changed.
  std::array<std::uint16_t, 257> before{};
  for (std::size_t i = 0; i < 256; ++i) {
    before[i + 1] = static_cast<std::uint16_t>(before[i] + (colours_[i] != shownColours_[i]));
  }
  for (std::size_t y = 0; y < pc::kScreenHeight; ++y) {
    const std::uint8_t* row = indices + y * pc::kScreenWidth;
    std::uint8_t* shown = shown_.data() + y * pc::kScreenWidth;
    if (valid_ && std::memcmp(row, shown, pc::kScreenWidth) == 0) {
      changed_[y] = before[high_[y] + 1u] != before[low_[y]];
      continue;
    }
    std::uint8_t low = 0xFF;
    std::uint8_t high = 0;
    for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
      low = std::min(low, row[x]);
      high = std::max(high, row[x]);
    }
    low_[y] = low;
    high_[y] = high;
    std::memcpy(shown, row, pc::kScreenWidth);
    changed_[y] = true;
  }
  std::copy(std::begin(colours_), std::end(colours_), std::begin(shownColours_));
}

const std::vector<RowRun>& FrameScaler::Draw(const std::uint8_t* indices,
                                             const pc::Palette8& palette, std::uint32_t* out,
                                             std::size_t pitchBytes) {
  for (std::size_t i = 0; i < 256; ++i) {
    colours_[i] = 0xFF000000u | (std::uint32_t{palette[i][0]} << 16) |
                  (std::uint32_t{palette[i][1]} << 8) | palette[i][2];
  }
  FindChangedRows(indices);
  if (crt_) {
    for (std::size_t y = 0; y < pc::kScreenHeight; ++y) {
      nearChanged_[y] = changed_[y] || (y > 0 && changed_[y - 1]) ||
                        (y + 1 < pc::kScreenHeight && changed_[y + 1]);
    }
    glowMade_.fill(false);
    UpdateBeamColours();
  }
  indices_ = indices;
  narrowRow_[0] = narrowRow_[1] = wideRow_[0] = wideRow_[1] = -1;
  runs_.clear();
  const std::size_t rowBytes = columns_.size() * sizeof(std::uint32_t);
  auto* line = reinterpret_cast<std::uint8_t*>(out);
  bool drewAbove = false;  // the row above was drawn by this call
  for (std::size_t y = 0; y < rows_.size(); ++y, line += pitchBytes) {
    const AxisTap& tap = rows_[y];
    const bool changed =
        crt_ ? nearChanged_[tap.a] || nearChanged_[tap.b] : changed_[tap.a] || changed_[tap.b];
    if (!changed && !forced_[y]) {
      drewAbove = false;
      continue;
    }
    if (drewAbove && rows_[y - 1] == tap) {
      std::memcpy(line, line - pitchBytes, rowBytes);
    } else {
      DrawRow(tap, reinterpret_cast<std::uint32_t*>(line));
    }
    const int row = static_cast<int>(y);
    if (drewAbove) {
      runs_.back().end = row + 1;
    } else {
      runs_.push_back({row, row + 1});
    }
    drewAbove = true;
  }
  valid_ = true;
  std::fill(forced_.begin(), forced_.end(), false);
  return runs_;
}

}  // namespace host::capture
