// The program's frames against the model written apart from it, over a few
// laps of the circle and both turns of the pulse, taken in process and as the
// binary captures them. The long tests do the same at frame 1,000,000.
#include "tests/support/frame_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/render_scene.h"
#include "tests/support/run_program.h"

namespace {

TEST(FrameModel, TheModelsLandscapeIsTheProgramsLandscape) {
  const std::vector<std::uint8_t> generated = GeneratedLandscape();
  const auto& model = ModelHeightMap();
  EXPECT_TRUE(std::equal(model.begin(), model.end(), generated.begin()));
}

TEST(FrameModel, TheRunAgreesWithTheModelAfterSomeLaps) {
  for (const std::uint64_t n : {1u, 63u, 64u, 126u, 127u, 1'000u}) {
    const Frame shown = RunProgramToFrame(n);
    const Frame model = ModelFrame(n);
    EXPECT_TRUE(shown.pixels == model.pixels) << "pixels of frame " << n;
    EXPECT_TRUE(shown.dac == model.dac) << "DAC of frame " << n;
  }
}

TEST(FrameModel, TheBinarysCapturedFramesAreTheModels) {
  // The pulse turns at 126, where the logo is black.
  const std::string dir = MakeTempDir();
  const ProgramRun run =
      RunVorlund({"--headless", "--frames", "127", "--capture-range", "125:127", "--capture", dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const std::uint64_t n : {125u, 126u, 127u}) {
    IndexedPng captured;
    ASSERT_TRUE(ReadIndexedPng(dir + "/" + FrameName(n), captured)) << n;
    EXPECT_EQ(CaptureDiffers(captured, ModelFrame(n)), "") << "frame " << n;
  }
}

}  // namespace
