/*
 * Renders the PC's text page at 720 x 400 and scales it on the CPU, keeping the result until the
 * text version or the size changes or Invalidate() is called. The taps for columns and rows are
 * rebuilt with the size; each draw then widens the source rows it needs and blends them into
 * output rows.
 */
#include "frontend/window/text_screen_view.h"

#include <algorithm>
#include <cstring>

#include "frontend/overlay/canvas.h"
#include "frontend/overlay/text_screen.h"

namespace host {
using overlay::Mix;

bool TextScreenView::Update(const pc::Screen& screen, capture::Size size) {
  size.w = std::max(size.w, 0);
  size.h = std::max(size.h, 0);
  if (valid_ && size == size_ && screen.textVersion == version_) return false;
  constexpr int kWidth = overlay::kTextScreenWidth;
  constexpr int kHeight = overlay::kTextScreenHeight;
  if (size != size_ || columns_.empty()) {
    size_ = size;
    // The whole multiple is at least 1: a width of 1600 gives 1600 / 720 = 2, and a width of 500
    // still gives 1.
    columns_ =
        capture::AxisTaps(kWidth, size.w, std::max(1, size.w / kWidth), capture::Filter::kSharp);
    rows_ = AxisTaps(kHeight, size.h, std::max(1, size.h / kHeight), capture::Filter::kSharp);
    scaled_.assign(static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h), 0);
    for (auto& row : wide_) row.assign(static_cast<std::size_t>(size.w), 0);
  }
  valid_ = true;
  version_ = screen.textVersion;
  text_.resize(static_cast<std::size_t>(kWidth) * kHeight);
  overlay::RenderTextScreen({screen.textPage, screen.cursor}, text_.data(),
                            static_cast<std::size_t>(kWidth) * 4u);
  // Reset on each draw, since rows widened from the previous text are stale.
  int wideRow[2] = {-1, -1};
  // Widened rows are kept by the low bit of their number: 6 and 7 are held together, and 8
  // replaces 6. The two rows of a blend must therefore differ in parity, or the second overwrites
  // the first.
  const auto wide = [&](int sourceRow) {
    std::vector<std::uint32_t>& out = wide_[sourceRow & 1];
    if (wideRow[sourceRow & 1] == sourceRow) return out.data();
    const std::uint32_t* in = text_.data() + static_cast<std::size_t>(sourceRow) * kWidth;
    for (std::size_t x = 0; x < columns_.size(); ++x) {
      const capture::AxisTap& tap = columns_[x];
      out[x] = tap.weight == 0 ? in[tap.a] : Mix(in[tap.a], in[tap.b], tap.weight);
    }
    wideRow[sourceRow & 1] = sourceRow;
    return out.data();
  };
  for (std::size_t y = 0; y < rows_.size(); ++y) {
    const capture::AxisTap& tap = rows_[y];
    std::uint32_t* out = scaled_.data() + y * static_cast<std::size_t>(size.w);
    const std::uint32_t* a = wide(tap.a);
    if (tap.weight == 0) {
      std::memcpy(out, a, static_cast<std::size_t>(size.w) * 4u);
      continue;
    }
    const std::uint32_t* b = wide(tap.b);
    for (std::size_t x = 0; x < columns_.size(); ++x) out[x] = Mix(a[x], b[x], tap.weight);
  }
  return true;
}

}  // namespace host
