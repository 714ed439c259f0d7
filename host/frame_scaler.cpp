#include "host/frame_scaler.h"

#include <algorithm>
#include <cstring>

#include "pc/video.h"

namespace host {
namespace {

// (1 - w) p + w q for two XRGB pixels, two channels at a time. Every partial
// sum stays below 2^32: a channel pair 0x00FF00FF times 256 is 0xFF00FF00.
inline std::uint32_t Blend(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((p & 0xFF00FFu) * v + (q & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((p & 0x00FF00u) * v + (q & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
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

void FrameScaler::Configure(Size size, Filter filter) {
  if (configured_ && size == size_ && filter == filter_) return;
  configured_ = true;
  size_ = size;
  filter_ = filter;
  const Size k = Prescale(size, filter);
  columns_ = AxisTaps(static_cast<int>(pc::kScreenWidth), size.w, k.w, filter);
  rows_ = AxisTaps(static_cast<int>(pc::kScreenHeight), size.h, k.h, filter);
  columnsPlain_ = std::all_of(columns_.begin(), columns_.end(),
                              [](const AxisTap& tap) { return tap.weight == 0; });
  columnFactor_ = 0;
  if (columnsPlain_ && size.w > 0 && size.w % static_cast<int>(pc::kScreenWidth) == 0) {
    columnFactor_ = static_cast<std::size_t>(size.w) / pc::kScreenWidth;
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      if (columns_[x].a != x / columnFactor_) columnFactor_ = 0;
    }
  }
  for (auto& row : rowCache_) row.assign(static_cast<std::size_t>(std::max(size.w, 0)), 0);
  blended_.assign(static_cast<std::size_t>(std::max(size.w, 0)), 0);
}

const std::uint32_t* FrameScaler::Row(int sourceRow, int slot) {
  // A row already in either slot is reused.
  for (int s = 0; s < 2; ++s) {
    if (cachedRow_[s] == sourceRow) return rowCache_[s].data();
  }
  std::uint32_t* out = rowCache_[slot].data();
  const std::uint8_t* src = indices_ + static_cast<std::size_t>(sourceRow) * pc::kScreenWidth;
  const std::size_t n = columns_.size();
  if (columnFactor_ != 0) {
    // Whole multiples of the width: each source pixel k times.
    const std::size_t k = columnFactor_;
    for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
      const std::uint32_t c = colours_[src[x]];
      for (std::size_t j = 0; j < k; ++j) out[x * k + j] = c;
    }
  } else if (columnsPlain_) {
    for (std::size_t x = 0; x < n; ++x) out[x] = colours_[src[columns_[x].a]];
  } else {
    for (std::size_t x = 0; x < n; ++x) {
      const AxisTap& tap = columns_[x];
      const std::uint32_t p = colours_[src[tap.a]];
      out[x] = tap.weight == 0 ? p : Blend(p, colours_[src[tap.b]], tap.weight);
    }
  }
  cachedRow_[slot] = sourceRow;
  return out;
}

void FrameScaler::Draw(const std::uint8_t* indices, const pc::Palette8& palette, std::uint32_t* out,
                       std::size_t pitchBytes) {
  indices_ = indices;
  for (std::size_t i = 0; i < 256; ++i) {
    colours_[i] = 0xFF000000u | (std::uint32_t{palette[i][0]} << 16) |
                  (std::uint32_t{palette[i][1]} << 8) | palette[i][2];
  }
  cachedRow_[0] = cachedRow_[1] = -1;
  const std::size_t rowBytes = columns_.size() * sizeof(std::uint32_t);
  auto* line = reinterpret_cast<std::uint8_t*>(out);
  for (const AxisTap& tap : rows_) {
    if (tap.weight != 0 && columnFactor_ != 0) {
      // Blend the two source rows at source width, then widen into place.
      const std::uint8_t* ra = indices + std::size_t{tap.a} * pc::kScreenWidth;
      const std::uint8_t* rb = indices + std::size_t{tap.b} * pc::kScreenWidth;
      auto* o = reinterpret_cast<std::uint32_t*>(line);
      const std::size_t k = columnFactor_;
      for (std::size_t x = 0; x < pc::kScreenWidth; ++x) {
        const std::uint32_t c = Blend(colours_[ra[x]], colours_[rb[x]], tap.weight);
        for (std::size_t j = 0; j < k; ++j) o[x * k + j] = c;
      }
      line += pitchBytes;
      continue;
    }
    const std::uint32_t* a = Row(tap.a, tap.a & 1);
    const std::uint32_t* row = a;
    if (tap.weight != 0) {
      const std::uint32_t* b = Row(tap.b, tap.b & 1);
      for (std::size_t x = 0; x < columns_.size(); ++x) blended_[x] = Blend(a[x], b[x], tap.weight);
      row = blended_.data();
    }
    std::memcpy(line, row, rowBytes);
    line += pitchBytes;
  }
}

}  // namespace host
