#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "render/cpu_features.h"
#include "render/landscape.h"
#include "render/line_tables.h"

namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// A height map and a frame buffer pre-filled with a pattern, so that every
// pixel the renderer writes shows.
class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map.assign(64'000, 0);
    frame.assign(64'000, kUntouched);
  }
  void FillMap(std::uint8_t value) { std::fill(map.begin(), map.end(), value); }
  void RandomMap(unsigned seed, int maxHeight = 159) {
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> height(0, maxHeight);
    for (auto& cell : map) cell = static_cast<std::uint8_t>(height(rng));
  }
  void SetMapRow(int row, std::uint8_t value) {
    std::fill(map.begin() + row * 320, map.begin() + row * 320 + 320, value);
  }
  std::vector<std::uint8_t> Render(std::int16_t x, std::int16_t y, std::int16_t altitude = 100) {
    std::fill(frame.begin(), frame.end(), kUntouched);
    RenderLandscapeInto(map.data(), frame.data(), x, y, altitude);
    return frame;
  }
  std::uint8_t Pixel(int x, int y) const { return frame[static_cast<std::size_t>(y) * 320 + x]; }
  // Expects screen columns 1-319 to hold `colour` in rows first..last and to be
  // untouched elsewhere, and column 0 untouched.
  void ExpectBand(int first, int last, std::uint8_t colour) const {
    for (int y = 0; y < 200; ++y) {
      ASSERT_EQ(Pixel(0, y), kUntouched);
      for (int x = 1; x < 320; ++x) {
        const std::uint8_t expected = (y >= first && y <= last) ? colour : kUntouched;
        ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
      }
    }
  }
  std::vector<std::uint8_t> map;
  std::vector<std::uint8_t> frame;
};

TEST_F(RenderTest, FlatMapsFillTheirBands) {
  struct Case {
    std::uint8_t height;
    int firstRow;
    std::uint8_t colour;
  };
  for (const Case c : {Case{0, 153, 0}, Case{159, 65, 39}}) {
    FillMap(c.height);
    for (const auto& camera : {std::pair<int, int>{163, 164}, {96, 100}, {224, 36}}) {
      Render(static_cast<std::int16_t>(camera.first), static_cast<std::int16_t>(camera.second));
      ExpectBand(c.firstRow, 199, c.colour);
    }
  }
  // The colour is the height divided by four.
  for (const auto& [height, colour] :
       {std::pair<int, int>{1, 0}, {3, 0}, {4, 1}, {156, 39}, {158, 39}}) {
    FillMap(static_cast<std::uint8_t>(height));
    Render(160, 100);
    for (int x = 1; x < 320; ++x) ASSERT_EQ(Pixel(x, 199), colour) << height;
  }
}

TEST_F(RenderTest, ALoneRaisedRowIsHiddenAndAPairShowsItsTop) {
  const int cameraY = 100;
  SetMapRow(cameraY + 10, 100);
  Render(160, cameraY);
  ExpectBand(126, 199, 0);
  SetMapRow(cameraY + 9, 100);
  Render(160, cameraY);
  for (int x = 1; x < 320; ++x) {
    for (int y = 126; y <= 128; ++y) ASSERT_EQ(Pixel(x, y), 25) << x << "," << y;
    for (int y = 129; y <= 199; ++y) ASSERT_EQ(Pixel(x, y), 0) << x << "," << y;
    ASSERT_EQ(Pixel(x, 125), kUntouched);
  }
}

TEST_F(RenderTest, MapColumnsWrapAt256AndRowsAt200) {
  RandomMap(1);
  const auto base = Render(224, 164);
  // Columns 256-319 are never read; rows 15-163 are not read from row 164.
  for (int y = 0; y < 200; ++y) {
    for (int x = 256; x < 320; ++x) map[y * 320 + x] = 77;
  }
  for (int y = 15; y < 164; ++y) SetMapRow(y, 77);
  EXPECT_EQ(Render(224, 164), base);
  // Screen column 319 of depth row 50 samples map column 12 of map row 14: on
  // a flat map, raising that one cell lifts the line that depth row 49 paints
  // from, in that screen column only.
  FillMap(0);
  map[14 * 320 + 12] = 159;
  Render(224, 164);
  for (int y = 74; y < 153; ++y) ASSERT_EQ(Pixel(319, y), 0) << y;
  EXPECT_EQ(Pixel(319, 73), kUntouched);
  EXPECT_EQ(Pixel(310, 100), kUntouched);  // only 318 and 319 sample column 12
  // A camera 256 columns on sees the same picture.
  RandomMap(2);
  EXPECT_EQ(Render(100, 50), Render(356, 50));
  EXPECT_EQ(Render(-156, 50), Render(100, 50));
}

TEST_F(RenderTest, ColumnsArePaintedWithoutGapsBelowTheLogoBand) {
  for (unsigned seed = 0; seed < 20; ++seed) {
    RandomMap(seed);
    Render(static_cast<std::int16_t>(96 + seed * 6), static_cast<std::int16_t>(36 + seed * 6));
    for (int x = 0; x < 320; ++x) {
      int y = 0;
      while (y < 200 && Pixel(x, y) == kUntouched) ++y;
      if (x == 0) {
        ASSERT_EQ(y, 200);  // column 0 is never painted
        continue;
      }
      ASSERT_GE(y, 65) << "seed " << seed << " column " << x;
      for (; y < 200; ++y) ASSERT_NE(Pixel(x, y), kUntouched) << "gap at " << x << "," << y;
    }
  }
}

TEST_F(RenderTest, AnyArgumentsStayInsideTheBuffers) {
  // Under AddressSanitizer an access outside the two blocks stops the test.
  const std::int16_t values[] = {INT16_MIN, -32000, -200, -51, -1,    0,
                                 1,         150,    199,  200, 32717, INT16_MAX};
  RandomMap(3, 255);
  for (const auto x : {std::int16_t{0}, std::int16_t{INT16_MIN}, std::int16_t{INT16_MAX}}) {
    for (const auto y : values) {
      for (const auto altitude : values) {
        Render(x, y, altitude);
        for (int row = 0; row < 200; ++row) ASSERT_EQ(Pixel(0, row), kUntouched);
      }
    }
  }
}

// The lines computed 16 or 32 at a time are the tables' for every height at
// every depth, at the flight's altitude and at those where lines wrap past 16
// bits, lie above the screen or miss the bottom row at depth 0; the heights
// come in an order that puts each in even and odd lanes, with a count that
// leaves a last 16.
TEST(CellLines, EqualTheLineTablesAtAnyAltitude) {
  std::vector<std::uint8_t> heights(512 + 16);
  for (std::size_t i = 0; i < 512; ++i) heights[i] = static_cast<std::uint8_t>(i * 3 + i / 256);
  std::vector<std::uint8_t> lines(heights.size());
  std::vector<bool> ways = {false};
  if (HasAvx2()) ways.push_back(true);
  for (const bool wide : ways) {
    for (const std::int16_t altitude :
         {100, 0, 1, -1, -100, -400, 160, 700, 5000, 16383, 16384, 32767, -32768, -16385, 12345}) {
      const LineTables& tables = LineTablesFor(altitude);
      for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
        CellLines(heights.data(), 500, depth, tables, lines.data(), wide);
        for (std::size_t i = 0; i < 500; ++i) {
          ASSERT_EQ(lines[i], tables.line[depth][heights[i]])
              << (wide ? "wide" : "16 at a time") << ", altitude " << altitude << ", depth "
              << depth << ", height " << int{heights[i]};
        }
      }
    }
  }
}

}  // namespace
