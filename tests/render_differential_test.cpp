// The program's renderer against the straightforward one, byte for byte, over
// random maps, the driver's whole camera range and extreme arguments, on
// frame buffers pre-filled with a pattern so that a pixel written where the
// straightforward renderer leaves it alone shows; in each way the program
// paints, and painting over the pattern as a background into a buffer that
// holds something else from some row on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "driver/globals.h"
#include "render/depth_samples.h"
#include "render/landscape.h"
#include "render/visible_lines.h"
#include "tests/support/reference_landscape.h"
#include "tests/support/render_scene.h"

namespace {

class RenderDifferentialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A spare byte after each buffer, as the driver's blocks have: it must
    // stay untouched too.
    map.assign(kBlockBytes, 0);
    frame.assign(kBlockBytes, 0);
    expected.assign(kBlockBytes, 0);
    pattern.resize(kBlockBytes);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
      pattern[i] = static_cast<std::uint8_t>(0xC0 ^ (i * 7) ^ (i >> 9));
    }
  }
  void RandomMap(std::mt19937& rng, int maxHeight) {
    std::uniform_int_distribution<int> height(0, maxHeight);
    for (std::size_t i = 0; i < 64'000; ++i) map[i] = static_cast<std::uint8_t>(height(rng));
  }
  // Both renderers from the same pre-filled frame, the program's in each way
  // that the processor has (painted from the visible lines, or from marks
  // with either way of drawing the colour rows); false (with a message naming
  // the way and the first differing pixel) when they disagree.
  ::testing::AssertionResult Agree(std::int16_t x, std::int16_t y, std::int16_t altitude) {
    expected = pattern;
    RenderLandscapeReference(map.data(), expected.data(), x, y, altitude);
    struct Way {
      bool visibleLines;
      ColourRows colourRows;
      const char* name;
    };
    constexpr Way kWays[] = {{true, ColourRows::kShuffled, "from visible lines"},
                             {false, ColourRows::kShuffled, "from marks, shuffled"},
                             {false, ColourRows::kCellByCell, "from marks, cell by cell"}};
    const bool chosenPainter = VisibleLinesUsed();
    const ColourRows chosenRows = ColourRowsUsed();
    const auto restore = [&] {
      UseVisibleLines(chosenPainter);
      UseColourRows(chosenRows);
    };
    // Painted over the background, the buffer holds the last frame from some
    // row on, and the background may be colour 0 from some row on; from call
    // to call in turn.
    struct Backing {
      std::uint32_t changedFrom;
      std::uint32_t clearFrom;
    };
    constexpr Backing kBackings[] = {{0, 200},  {37, 44},   {100, 200}, {150, 120},
                                     {199, 44}, {200, 200}, {0, 0}};
    const Backing backing = kBackings[calls++ % std::size(kBackings)];
    background = pattern;
    std::fill(background.begin() + backing.clearFrom * 320, background.begin() + 64'000, 0);
    overExpected = expected;
    if (backing.clearFrom < 200) {
      overExpected = background;
      RenderLandscapeReference(map.data(), overExpected.data(), x, y, altitude);
    }
    for (const Way& way : kWays) {
      UseVisibleLines(way.visibleLines);
      UseColourRows(way.colourRows);
      if (VisibleLinesUsed() != way.visibleLines || ColourRowsUsed() != way.colourRows) continue;
      for (const bool over : {false, true}) {
        if (over) {
          frame = background;
          for (std::size_t i = backing.changedFrom * 320; i < 64'000; ++i) frame[i] ^= 0x5A;
          RenderLandscapeOver(map.data(), frame.data(), {background.data(), backing.clearFrom},
                              backing.changedFrom, x, y, altitude);
        } else {
          frame = pattern;
          RenderLandscapeInto(map.data(), frame.data(), x, y, altitude);
        }
        const std::vector<std::uint8_t>& want = over ? overExpected : expected;
        if (frame == want) continue;
        restore();
        std::size_t i = 0;
        while (frame[i] == want[i]) ++i;
        auto failure = ::testing::AssertionFailure() << way.name;
        if (over) {
          failure << ", over a background clear from row " << backing.clearFrom
                  << " into a buffer changed from row " << backing.changedFrom;
        }
        return failure << ", camera (" << x << ", " << y << ") altitude " << altitude << ": pixel ("
                       << i % 320 << ", " << i / 320 << ") is " << int{frame[i]} << ", expected "
                       << int{want[i]};
      }
    }
    restore();
    return ::testing::AssertionSuccess();
  }
  std::vector<std::uint8_t> map;
  std::vector<std::uint8_t> frame;
  std::vector<std::uint8_t> expected;
  std::vector<std::uint8_t> pattern;
  std::vector<std::uint8_t> background;
  std::vector<std::uint8_t> overExpected;
  std::uint32_t calls = 0;
};

TEST_F(RenderDifferentialTest, WholeDriverCameraRangeOnRandomMaps) {
  // Every camera column of the flight (it shifts the sampled map columns,
  // wrapping at 256 from 212 on) on the middle row and on the row where the
  // map rows wrap, and every camera row on the column that wraps most.
  std::mt19937 rng(1997);
  for (const int maxHeight : {159, 255}) {
    RandomMap(rng, maxHeight);
    for (const std::int16_t y : {100, 164}) {
      for (std::int16_t x = 96; x <= 224; ++x) ASSERT_TRUE(Agree(x, y, 100));
    }
    for (std::int16_t y = 36; y <= 164; ++y) ASSERT_TRUE(Agree(224, y, 100));
  }
}

TEST_F(RenderDifferentialTest, TheFlightOverTheGeneratedLandscape) {
  const std::vector<std::uint8_t> landscape = GeneratedLandscape();
  std::copy(landscape.begin(), landscape.begin() + 64'000, map.begin());
  for (const CameraPosition camera : DriverCameraPath(2000)) {
    ASSERT_TRUE(Agree(camera.x, camera.y, 100));
  }
}

TEST_F(RenderDifferentialTest, ManyRandomMapsAndAltitudes) {
  std::mt19937 rng(64);
  std::uniform_int_distribution<int> cameraX(96, 224);
  std::uniform_int_distribution<int> cameraY(36, 164);
  std::uniform_int_distribution<int> altitude(-400, 700);
  for (int n = 0; n < 60; ++n) {
    // Heights up to 159 as generated, up to 255, and in between, where some
    // altitudes put the lines of the highest cells above the screen.
    RandomMap(rng, n % 3 == 0 ? 159 : (n % 3 == 1 ? 255 : 200 + n % 40));
    for (int k = 0; k < 6; ++k) {
      const auto a = static_cast<std::int16_t>(k == 0 ? 100 : altitude(rng));
      ASSERT_TRUE(Agree(static_cast<std::int16_t>(cameraX(rng)),
                        static_cast<std::int16_t>(cameraY(rng)), a));
    }
  }
}

TEST_F(RenderDifferentialTest, SmoothAndFlatMapsAtEveryAltitudeNearTheEdges) {
  // Gentle slopes give long spans and many depth rows that paint nothing.
  for (std::size_t i = 0; i < 64'000; ++i) {
    const std::size_t x = i % 320;
    const std::size_t y = i / 320;
    map[i] = static_cast<std::uint8_t>((x * 3 + y * 5) % 160);
  }
  for (int a = -100; a <= 300; ++a) ASSERT_TRUE(Agree(160, 100, static_cast<std::int16_t>(a)));
  for (const std::uint8_t height : {0, 159, 255}) {
    std::fill(map.begin(), map.begin() + 64'000, height);
    for (int a = 60; a <= 130; ++a) ASSERT_TRUE(Agree(224, 164, static_cast<std::int16_t>(a)));
  }
}

TEST_F(RenderDifferentialTest, TallCellsSampledByOneDepthRowOnly) {
  // Low ground with one map row of the tallest cells, which puts lines above
  // the screen or off depth 0's bottom row at some altitudes: the depth row
  // that samples it alone decides which renderer is exact.
  std::mt19937 rng(51);
  for (const int depth : {0, 1, 2, 25, 49, 50}) {
    RandomMap(rng, 100);
    const int row = 100 + depth;
    std::fill(map.begin() + row * 320, map.begin() + row * 320 + 320, std::uint8_t{255});
    for (const std::int16_t altitude : {-150, -60, 0, 40, 100}) {
      ASSERT_TRUE(Agree(160, 100, altitude)) << "tall row at depth " << depth;
    }
  }
}

TEST_F(RenderDifferentialTest, ExtremeArguments) {
  std::mt19937 rng(7);
  const std::int16_t values[] = {INT16_MIN, -32000, -257, -200, -51, -1,    0,     1,
                                 50,        78,     100,  200,  256, 16384, 32718, INT16_MAX};
  // Only the low 8 bits of the camera column count.
  const std::int16_t columns[] = {INT16_MIN, -1, 0, 255, 256, INT16_MAX};
  for (const int maxHeight : {159, 255}) {
    RandomMap(rng, maxHeight);
    for (const auto x : columns) {
      for (const auto y : values) ASSERT_TRUE(Agree(x, y, 100));
    }
    for (const auto y : values) {
      for (const auto altitude : values) ASSERT_TRUE(Agree(3, y, altitude));
    }
  }
}

}  // namespace
