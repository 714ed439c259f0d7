/*
 * Pins the random source and the terrain subdivision to exact numbers, so that a change in
 * rounding, wrapping or the order of draws fails here. Both work through the global randomSeed,
 * which is set to 0 before a test relies on a value; the fixture does that before each of its
 * tests and also gives it a map of zeros. Draws turns the final seed back into a number of calls,
 * and Cell reads the heights that SubdivideTerrainIn left in the map.
 */
#include <gtest/gtest.h>

#include <vector>

#include "driver/globals.h"
#include "frontend/base/digest.h"
#include "terrain/heightmap.h"
#include "terrain/random.h"

namespace {

TEST(RandomBelow, FirstCallsOfARun) {
  struct Column {
    std::uint16_t range;
    std::vector<std::uint16_t> values;
  };
  // The second value shows the scaling: the state is then 134775814, and 134775814 * 863 / 2^32 is
  // 27.08, cut to 27; range 100 gives 3.
  const Column columns[] = {
      {863, {0, 27, 743, 174, 235}}, {100, {0, 3, 86, 20, 27}}, {2, {0, 0, 1, 0, 0}}};
  for (const Column& column : columns) {
    randomSeed = 0;
    for (const std::uint16_t expected : column.values)
      EXPECT_EQ(RandomBelow(column.range), expected);
  }
  randomSeed = 0;
  RandomBelow(5);
  EXPECT_EQ(randomSeed, 1u);
  RandomBelow(5);
  EXPECT_EQ(randomSeed, 134775814u);
}

TEST(RandomBelow, RangeZeroAndOneStillStepTheState) {
  randomSeed = 0;
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(863), 743);  // the third value of the run, as if earlier ranges were any
  for (int i = 0; i < 1000; ++i) EXPECT_EQ(RandomBelow(1), 0);
  for (const std::uint16_t range : {std::uint16_t{2}, std::uint16_t{7}, std::uint16_t{65535}}) {
    for (int i = 0; i < 1000; ++i) ASSERT_LT(RandomBelow(range), range);
  }
  randomSeed = 0;
  EXPECT_EQ(RandomBelow(65535), 0);  // the first call of a run is 0 for any range
}

// A zero-filled map and a fresh source, as at program start.
class TerrainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    map.assign(kBlockBytes, 0);
    randomSeed = 0;
  }
  void Subdivide(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2) {
    SubdivideTerrainIn(map.data(), x1, y1, x2, y2);
  }
  std::uint8_t Cell(int x, int y) const { return map[static_cast<std::size_t>(y) * 320 + x]; }
  std::vector<std::uint8_t> map;
};

// Replays the source's step from one state until it meets the other. The unsigned arithmetic wraps
// at 2^32 and the step runs through all 2^32 states, so the loop ends for any pair; equal states
// give 0.
std::uint32_t Draws(std::uint32_t seedBefore, std::uint32_t seedAfter) {
  std::uint32_t n = 0;
  for (std::uint32_t s = seedBefore; s != seedAfter; s = s * 134775813u + 1u) ++n;
  return n;
}

TEST_F(TerrainTest, DisplaceHeightWrapsAt160AndDrawsOnce) {
  randomSeed = 0;
  EXPECT_EQ(DisplaceHeight(0, 863, 2), 111);  // (863 - 0) div 2 = 431, mod 160
  EXPECT_EQ(randomSeed, 1u);
}

TEST_F(TerrainTest, WholeMapFirstActivationQuarterAndWrap) {
  // Middles are cut to whole numbers: (0 + 319) div 2 = 159 and (0 + 199) div 2 = 99, then 79 and
  // 49 in the first quarter.
  Subdivide(0, 0, 319, 199);
  struct Case {
    int x, y, height;
  };
  const Case cases[] = {
      // first activation
      {159, 0, 111},
      {0, 99, 98},
      {319, 99, 60},
      {159, 199, 24},
      {159, 99, 157},
      // its first quarter (0, 0, 159, 99)
      {79, 0, 126},
      {0, 49, 35},
      {159, 49, 154},
      {79, 99, 102},
      {79, 49, 153},
      // the third activation wraps 161 to 1
      {39, 0, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(Cell(c.x, c.y), c.height) << c.x << "," << c.y;
  int zeros = 0;
  bool has159 = false;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      ASSERT_LE(Cell(x, y), 159);
      zeros += Cell(x, y) == 0 ? 1 : 0;
      has159 = has159 || Cell(x, y) == 159;
    }
  }
  // With the two lower corners named next, this total proves that no other cell is left at 0.
  EXPECT_EQ(zeros, 2);
  EXPECT_EQ(Cell(0, 199), 0);
  EXPECT_EQ(Cell(319, 199), 0);
  EXPECT_TRUE(has159);
  // The whole landscape, pinned: any change in the order of tests or draws shows here.
  const std::uint32_t digest = host::Fnv1a32(map.data(), 64'000);
  EXPECT_EQ(digest, 0x7b0a4204u) << std::hex << digest;
  EXPECT_EQ(map[64'000], 0);  // the spare byte
}

TEST_F(TerrainTest, FiveByFiveSquareMakes21Draws) {
  // The 25 cells less the four corners, which stay 0, leave 21 cells at one draw each.
  Subdivide(0, 0, 4, 4);
  EXPECT_EQ(Draws(0, randomSeed), 21u);
  const int expected[5][5] = {
      {0, 4, 6, 6, 0}, {5, 4, 7, 2, 2}, {6, 6, 2, 4, 1}, {6, 4, 6, 2, 1}, {0, 3, 5, 5, 0}};
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(Cell(x, y), expected[y][x]) << x << "," << y;
  }
  for (int x = 5; x < 320; ++x) EXPECT_EQ(Cell(x, 0), 0);
}

TEST_F(TerrainTest, FlatRectangleComputesItsCornersAndCentreTwice) {
  // The middle row is (0 + 1) div 2 = 0, so the middles of the left and right sides are the
  // corners (0, 0) and (2, 0), and the centre falls on the top side's (1, 0).
  Subdivide(0, 0, 2, 1);
  EXPECT_EQ(Draws(0, randomSeed), 5u);  // 0, 0, 4, 1, 1
  EXPECT_EQ(Cell(0, 0), 2);
  EXPECT_EQ(Cell(1, 0), 1);  // top cell 2, overwritten by the centre
  EXPECT_EQ(Cell(2, 0), 0);  // computed as 0: still not set
  EXPECT_EQ(Cell(1, 1), 2);
  EXPECT_EQ(Cell(0, 1), 0);
  EXPECT_EQ(Cell(2, 1), 0);
}

TEST_F(TerrainTest, TinyRectanglesDrawAndWriteNothing) {
  for (const auto& r : {std::array<std::int16_t, 4>{0, 0, 1, 1}, {5, 5, 6, 5}, {7, 7, 7, 7}}) {
    Subdivide(r[0], r[1], r[2], r[3]);
  }
  EXPECT_EQ(randomSeed, 0u);
  for (const std::uint8_t v : map) ASSERT_EQ(v, 0);
}

}  // namespace
