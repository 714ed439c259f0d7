// Long runs, labelled "long" and registered only with -DVORLUND_LONG_TESTS=ON
// (see docs/hardening.md): a million frames keep flat memory, and frame 1,000,000 is the
// model's frame 1,000,000 (see tests/support/frame_model.h), captured by the
// program itself through --capture-range and also taken in process.
#include <gtest/gtest.h>

#include "tests/support/frame_model.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

constexpr std::uint64_t kMillion = 1'000'000;

TEST(Long, MemoryStaysFlatOverAMillionFrames) {
  RunSettings settings;
  settings.timeoutMs = 60 * 60 * 1000;
  // Both runs capture their last frame alone, so that both load the picture
  // libraries and write one PNG; the long run's must be the model's.
  const ProgramRun shortRun = RunVorlund(
      {"--headless", "--frames", "10000", "--capture-range", "10000", "--capture", MakeTempDir()},
      settings);
  ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err;
  const std::string dir = MakeTempDir();
  const ProgramRun longRun = RunVorlund(
      {"--headless", "--frames", "1000000", "--capture-range", "1000000", "--capture", dir},
      settings);
  ASSERT_EQ(longRun.exitCode, 0) << longRun.err;
  ASSERT_EQ(ListDir(dir), std::vector<std::string>{"frame-1000000.png"});
  IndexedPng captured;
  ASSERT_TRUE(ReadIndexedPng(dir + "/frame-1000000.png", captured));
  EXPECT_EQ(CaptureDiffers(captured, ModelFrame(kMillion)), "");
  std::printf("peak RSS: %ld KiB after 10,000 frames, %ld KiB after 1,000,000\n",
              shortRun.maxRssKib, longRun.maxRssKib);
  // Runs differ by a hundred KiB or so; a leak of two bytes a frame would add 2 MB.
  EXPECT_LE(longRun.maxRssKib, shortRun.maxRssKib + 1024);
}

TEST(Long, FrameOneMillionIsTheModelsFrame) {
  const Frame shown = RunProgramToFrame(kMillion);
  const Frame model = ModelFrame(kMillion);
  EXPECT_TRUE(shown.pixels == model.pixels);
  EXPECT_TRUE(shown.dac == model.dac);
}

}  // namespace
