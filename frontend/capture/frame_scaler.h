// Turns the 320 x 200 palette indices and the 256 DAC colours into a 32-bit
// XRGB picture of any size (0xFFRRGGBB, which is SDL's RGB888 and ARGB8888),
// scaling each axis on its own:
//  - nearest: every output pixel takes the source pixel under its centre;
//  - linear: every output pixel blends the two nearest source pixels;
//  - sharp: nearest neighbour to the largest integer multiple, then linear to
//    the final size, so that only the rows and columns at the seams between
//    source pixels are blended and every source row keeps the same height;
//  - crt: across the lines as sharp; down the picture the scan lines of a VGA
//    monitor with a soft beam and a mild glow (crt_beam.h).
// An output row is drawn only when one of the (at most two) source rows it
// shows changed since the previous frame, in its indices or in the colour of
// a palette entry it may use; a row that repeats the one above is copied.
// Each source row drawn is looked up in the palette once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/capture/view_geometry.h"
#include "pc/dac.h"
#include "pc/video.h"

namespace host::capture {

// One output pixel along an axis: source pixels `a` and `b`, and the weight of
// `b` out of 256 (0: `a` alone).
struct AxisTap {
  std::uint16_t a = 0;
  std::uint16_t b = 0;
  std::uint16_t weight = 0;
  bool operator==(const AxisTap&) const = default;
};

// The taps of `outputLength` pixels drawn from `sourceLength`, pre-scaled by
// `prescale` first (sharp); `filter` nearest ignores `prescale`.
std::vector<AxisTap> AxisTaps(int sourceLength, int outputLength, int prescale, Filter filter);

// Output rows [first, end).
struct RowRun {
  int first = 0;
  int end = 0;
  bool operator==(const RowRun&) const = default;
};

class FrameScaler {
 public:
  // Prepares for output of `size` with `filter`; cheap when nothing changed.
  // A change means the next Draw draws everything. `prescale`, where given,
  // is the integer pre-scale of sharp (and of crt across the lines) instead
  // of the largest that fits (view_geometry.h).
  void Configure(Size size, Filter filter, Size prescale = {});
  Size size() const { return size_; }
  // The next Draw draws every row: the buffer no longer holds the last picture.
  void Invalidate() { valid_ = false; }
  // The next Draw draws output rows [first, end) even if their picture did not
  // change: something else (such as on-screen messages) was drawn over them.
  void InvalidateRows(int first, int end);
  // Draws the picture into `out`, whose rows are `pitchBytes` apart, and
  // returns the runs of rows it drew, top to bottom. Only rows that differ
  // from the previous Draw are drawn, so `out` must still hold what that Draw
  // left there unless Invalidate was called since.
  const std::vector<RowRun>& Draw(const std::uint8_t* indices, const pc::Palette8& palette,
                                  std::uint32_t* out, std::size_t pitchBytes);

 private:
  void FindChangedRows(const std::uint8_t* indices);
  void DrawRow(const AxisTap& tap, std::uint32_t* out);
  const std::uint32_t* Narrow(int sourceRow);
  const std::uint32_t* Wide(int sourceRow);
  void DrawCrtRow(const AxisTap& tap, std::uint32_t* out);
  const std::uint64_t* Glow(int sourceRow);
  void UpdateBeamColours();
  void WidenNarrow(const std::uint32_t* row, std::uint32_t* out);

  Size size_{};
  Filter filter_ = Filter::kSharp;
  Size prescale_{};
  bool configured_ = false;
  std::vector<AxisTap> columns_;
  std::vector<AxisTap> rows_;
  bool columnsPlain_ = true;          // no column blends
  std::vector<std::uint16_t> seams_;  // the columns that blend
  std::size_t columnFactor_ = 0;      // columns are each source pixel this many times, or 0
  std::uint32_t colours_[256] = {};
  // What the output buffer shows, when valid_: the indices and colours of the
  // last Draw, and the lowest and highest index in each row.
  bool valid_ = false;
  std::array<std::uint8_t, pc::kScreenBytes> shown_{};
  std::uint32_t shownColours_[256] = {};
  std::array<std::uint8_t, pc::kScreenHeight> low_{};
  std::array<std::uint8_t, pc::kScreenHeight> high_{};
  std::array<bool, pc::kScreenHeight> changed_{};
  // The frame being drawn; source rows in colour, two at a time, and a blend
  // of two of them.
  const std::uint8_t* indices_ = nullptr;
  std::array<std::uint32_t, pc::kScreenWidth> narrow_[2] = {};
  int narrowRow_[2] = {-1, -1};
  std::array<std::uint32_t, pc::kScreenWidth> blendedNarrow_{};
  // With column blends: source rows at the output width, two at a time.
  std::vector<std::uint32_t> wide_[2];
  int wideRow_[2] = {-1, -1};
  std::vector<RowRun> runs_;
  std::vector<bool> forced_;  // output rows to draw whatever changed
  // crt: the beam's tables, by channel value and (for the colours of
  // beamColours_) by palette index, red, green and blue in 16-bit lanes; per
  // source row whether it or a neighbour changed (the glow reaches one row up
  // and down) and its glow, in lanes too, when made.
  bool crt_ = false;
  std::vector<std::uint16_t> beam_;
  std::array<std::uint16_t, 256> glowShare_{};
  std::vector<std::uint64_t> beamByIndex_;
  std::uint32_t beamColours_[256] = {};
  bool beamValid_ = false;
  std::array<bool, pc::kScreenHeight> nearChanged_{};
  std::vector<std::array<std::uint64_t, pc::kScreenWidth>> glow_;
  std::array<bool, pc::kScreenHeight> glowMade_{};
  std::array<std::uint32_t, pc::kScreenWidth> crtNarrow_{};
};

}  // namespace host::capture
