// The CRT look of the window's scaler: visible scan lines with even light
// from row to row at the common sizes, the fallbacks of small windows, and
// the row-change tracking.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "frontend/capture/crt_beam.h"
#include "frontend/capture/frame_scaler.h"

namespace {

using namespace host;
using namespace host::capture;

struct Flat {
  std::array<std::uint8_t, 64000> indices{};
  pc::Palette8 palette{};
  explicit Flat(std::uint8_t grey) { palette[0] = {grey, grey, grey}; }
};

std::vector<std::uint32_t> Draw(FrameScaler& scaler, const std::uint8_t* indices,
                                const pc::Palette8& palette, std::vector<RowRun>* runs = nullptr) {
  const Size size = scaler.size();
  std::vector<std::uint32_t> out(static_cast<std::size_t>(size.w) * size.h);
  const auto& drawn =
      scaler.Draw(indices, palette, out.data(), static_cast<std::size_t>(size.w) * 4);
  if (runs != nullptr) *runs = drawn;
  return out;
}

// The green channel down the middle column.
std::vector<double> Brightness(const std::vector<std::uint32_t>& picture, Size size) {
  std::vector<double> rows;
  rows.reserve(static_cast<std::size_t>(size.h));
  for (int y = 0; y < size.h; ++y) {
    rows.push_back(static_cast<double>(
        (picture[static_cast<std::size_t>(y) * size.w + size.w / 2] >> 8) & 0xFFu));
  }
  return rows;
}

TEST(CrtFilter, ScanLinesShowAndLightStaysEvenAtTheCommonSizes) {
  struct Case {
    Size size;  // the picture: 1440 x 1080 is a 1920 x 1080 screen letterboxed
    int lines;
  };
  for (const Case c : {Case{{960, 720}, 200}, Case{{1280, 960}, 400}, Case{{1440, 1080}, 400},
                       Case{{1600, 1200}, 400}, Case{{1920, 1440}, 400}}) {
    ASSERT_EQ(CrtScanLines(c.size.h), c.lines);
    for (const std::uint8_t grey : {64, 128, 255}) {
      const Flat flat(grey);
      FrameScaler scaler;
      scaler.Configure(c.size, Filter::kCrt);
      const std::vector<double> b =
          Brightness(Draw(scaler, flat.indices.data(), flat.palette), c.size);
      const double rowsPerLine = static_cast<double>(c.size.h) / c.lines;
      // Away from the edges: within each line's span the rows swing from
      // light to dark, and neighbouring rows differ more often than not.
      const int from = c.size.h / 8;
      const int to = c.size.h - c.size.h / 8;
      int differ = 0;
      for (int y = from; y < to; ++y) differ += b[y] != b[y + 1];
      EXPECT_GT(differ, (to - from) / 2) << c.size.h << " grey " << int{grey};
      const int span = static_cast<int>(std::ceil(rowsPerLine)) + 1;
      for (int y = from; y < to; y += span) {
        const auto [low, high] = std::minmax_element(b.begin() + y, b.begin() + y + span);
        EXPECT_LE(*low, *high * (grey == 255 ? 0.95 : 0.8)) << c.size.h << " row " << y;
      }
      // No moire: smoothed over a few lines, which takes out the lines
      // themselves but leaves any slower beat between them and the rows,
      // the light is the same all down the picture.
      const double sigma = 1.5 * rowsPerLine;
      const int reach = static_cast<int>(4 * sigma);
      double least = 1e9;
      double most = 0;
      for (int y = from + reach; y < to - reach; ++y) {
        double sum = 0;
        double weights = 0;
        for (int k = -reach; k <= reach; ++k) {
          const double w = std::exp(-k * k / (2 * sigma * sigma));
          sum += w * b[y + k];
          weights += w;
        }
        least = std::min(least, sum / weights);
        most = std::max(most, sum / weights);
      }
      EXPECT_LE(most / least, 1.01) << c.size.h << " grey " << int{grey};
      // The lines keep most of the light.
      EXPECT_GE(least, 0.75 * grey) << c.size.h << " grey " << int{grey};
    }
  }
}

TEST(CrtFilter, BelowFourHundredRowsItIsTheSharpFilter) {
  Flat frame(0);
  for (std::size_t i = 0; i < frame.indices.size(); ++i)
    frame.indices[i] = static_cast<std::uint8_t>(i % 251);
  for (std::uint32_t i = 0; i < 256; ++i)
    frame.palette[i] = {std::uint8_t(i), std::uint8_t(3 * i), std::uint8_t(~i)};
  for (const Size size : {Size{400, 300}, Size{640, 399}}) {
    FrameScaler crt;
    FrameScaler sharp;
    crt.Configure(size, Filter::kCrt);
    sharp.Configure(size, Filter::kSharp);
    EXPECT_EQ(Draw(crt, frame.indices.data(), frame.palette),
              Draw(sharp, frame.indices.data(), frame.palette))
        << size.h;
  }
}

TEST(CrtFilter, DrawsOnlyRowsNearAChangeAndRowsAskedFor) {
  Flat frame(100);
  FrameScaler scaler;
  const Size size{1280, 960};
  scaler.Configure(size, Filter::kCrt);
  std::vector<RowRun> runs;
  const std::vector<std::uint32_t> first = Draw(scaler, frame.indices.data(), frame.palette, &runs);
  EXPECT_EQ(runs, (std::vector<RowRun>{{0, 960}}));
  // Unchanged: nothing to draw.
  std::vector<std::uint32_t> out = first;
  EXPECT_TRUE(scaler.Draw(frame.indices.data(), frame.palette, out.data(), 1280 * 4).empty());
  // Source row 100 changes: its beam and its glow reach the rows of source
  // rows 99 to 101 and no further (each source row is 4.8 output rows).
  frame.indices[100 * 320 + 7] = 1;
  frame.palette[1] = {255, 255, 255};
  const auto& changed = scaler.Draw(frame.indices.data(), frame.palette, out.data(), 1280 * 4);
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_GE(changed[0].first, 99 * 960 / 200 - 3);
  EXPECT_LE(changed[0].end, 102 * 960 / 200 + 3);
  EXPECT_NE(out, first);
  // Rows drawn over by something else are drawn again, as they were.
  std::vector<std::uint32_t> expected = out;
  std::fill(out.begin() + 10 * 1280, out.begin() + 20 * 1280, 0xFFFFFFFFu);
  scaler.InvalidateRows(10, 20);
  EXPECT_EQ(scaler.Draw(frame.indices.data(), frame.palette, out.data(), 1280 * 4),
            (std::vector<RowRun>{{10, 20}}));
  EXPECT_EQ(out, expected);
}

}  // namespace
