#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "driver/background.h"
#include "driver/globals.h"
#include "driver/logo.h"
#include "driver/program.h"
#include "driver/reset.h"
#include "render/landscape.h"
#include "tests/support/fake_host.h"
#include "tests/support/render_scene.h"

namespace {

TEST(Logo, HasTheStatedForm) {
  std::set<int> expected;
  for (int j = 0; j <= 16; ++j)
    expected.insert(64 + static_cast<int>(std::floor(63.0 * j / 16 + 0.5)));
  std::map<int, int> counts;
  for (std::uint32_t y = 0; y < kLogoHeight; ++y) {
    for (std::uint32_t x = 0; x < kLogoWidth; ++x) {
      const int v = LogoImage[y * kLogoWidth + x];
      ++counts[v];
      ASSERT_TRUE(expected.count(v)) << "value " << v << " at " << x << "," << y;
      if (v != 64) {
        ASSERT_TRUE(y >= 6 && y <= 42 && x >= 9 && x <= 307) << "drawn pixel at " << x << "," << y;
      }
    }
  }
  const double background = counts[64] / 14080.0;
  const double drawn = 14080.0 - counts[64];
  EXPECT_NEAR(background, 0.75, 0.05);
  EXPECT_NEAR(counts[127] / drawn, 0.6, 0.05);
  EXPECT_EQ(counts.size(), 17u);  // every level is used: the edges are smoothed
}

TEST(Background, IsLogoOverColourZeroWhateverTheBlockHeld) {
  std::vector<std::uint8_t> block(kBlockBytes, 0x5A);
  BuildBackgroundInto(block.data());
  EXPECT_TRUE(std::equal(LogoImage, LogoImage + kLogoBytes, block.begin()));
  for (std::size_t i = kLogoBytes; i < 64'000; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(block[64'000], 0x5A);  // the spare byte is never touched
}

TEST(Driver, CameraPathOfTheFirstFramesAndItsExtremes) {
  const std::vector<CameraPosition> path = DriverCameraPath(200'000);
  const auto camera = [&](std::size_t n) { return path[n - 1]; };
  EXPECT_EQ(camera(1).x, 163);
  EXPECT_EQ(camera(1).y, 164);
  EXPECT_EQ(camera(2).x, 166);
  EXPECT_EQ(camera(2).y, 164);
  EXPECT_EQ(camera(3).x, 170);
  EXPECT_EQ(camera(3).y, 163);
  auto first = [&](auto pred) {
    for (std::size_t n = 1; n <= path.size(); ++n) {
      if (pred(camera(n))) return static_cast<int>(n);
    }
    return -1;
  };
  EXPECT_EQ(first([](CameraPosition c) { return c.x == 224; }), 29);
  EXPECT_EQ(first([](CameraPosition c) { return c.x == 96; }), 92);
  EXPECT_EQ(first([](CameraPosition c) { return c.y == 36; }), 61);
  for (std::size_t n = 1; n <= path.size(); ++n) {
    ASSERT_TRUE(camera(n).x >= 96 && camera(n).x <= 224 && camera(n).y >= 36 && camera(n).y <= 164)
        << n;
  }
}

TEST(Driver, CircleCoordinateRoundsHalvesAwayFromZero) {
  EXPECT_EQ(CircleCoordinate(0.5 / 64.0, 0), 1);
  EXPECT_EQ(CircleCoordinate(-0.5 / 64.0, 0), -1);
  EXPECT_EQ(CircleCoordinate(-1.0, 100), 36);
}

TEST(Driver, PulseRunsUpAndDownEvery126Frames) {
  pulseRising = true;
  pulseLevel = 0;
  for (int n = 1; n <= 3 * 126; ++n) {
    PulseStep();
    const int m = (n - 1) % 126 + 1;
    const int expected = m <= 63 ? m : 126 - m;
    ASSERT_EQ(pulseLevel, expected) << "frame " << n;
  }
}

TEST(Driver, EveryFrameIsPaintedOverTheWholeBackground) {
  // The restore after a frame is the next frame's, which puts the Background
  // back as it paints, and copies it only where it paints nothing. Over the
  // flight, and over a map whose tall cells send the renderer its general way
  // and back, every frame must be the landscape painted over a fresh copy of
  // the Background, and the rows above the first that the renderer reports
  // must hold the Background.
  FakeHost host;
  pc::Boot(host, pc::BootConfig{});
  StartUp();
  std::vector<std::uint8_t> expected(64'000);
  for (const bool tall : {false, true, false}) {
    for (std::uint32_t i = 0; i < 64'000; i += 97) HeightMap[i] = tall ? 255 : 0;
    for (int frame = 1; frame <= 130; ++frame) {
      static_cast<void>(RunFrame());
      std::memcpy(expected.data(), Background, expected.size());
      const CameraPosition camera = CameraAt(cameraAngle);
      RenderLandscapeInto(HeightMap, expected.data(), camera.x, camera.y, kAltitude);
      ASSERT_EQ(std::memcmp(FrameBuffer, expected.data(), expected.size()), 0)
          << (tall ? "tall map, " : "") << "frame " << frame;
      const std::uint32_t above = FirstRowRendered() * 320;
      ASSERT_EQ(std::memcmp(FrameBuffer, Background, above), 0)
          << (tall ? "tall map, " : "") << "frame " << frame;
    }
  }
  ResetProgram();
  pc::machine.host = nullptr;
}

}  // namespace
