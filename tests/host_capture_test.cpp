// The window's screenshot and recording keys, driven the way a real-time
// front end drives them: frames offered at the emulation's pace, recordings
// started and stopped at will, and an encoder that may fall behind.
#include <gtest/gtest.h>

#include "frontend/capture/capture_outputs.h"
#include "tests/support/media_reader.h"
#include "pc/machine.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

void PaintFrame(std::uint8_t n) {
  for (std::uint32_t i = 0; i < pc::kScreenBytes; ++i) {
    pc::machine.video.memory[i] = static_cast<std::uint8_t>(i / 320 + n);
  }
  for (int i = 0; i < 256; ++i) pc::machine.dac.entries[i] = {std::uint8_t(i & 63), n, 63};
}

host::Options WindowOptions(const std::string& dir) {
  host::Options options;
  options.headless = false;
  options.screenshotDir = dir;
  options.screenshotFormat = host::ScreenshotFormat::kRaw;
  return options;
}

TEST(WindowKeys, ScreenshotAndToggledRecordingSaveWhatWasShown) {
  const std::string dir = MakeTempDir();
  const host::Options options = WindowOptions(dir);
  host::CaptureOutputs outputs;
  ASSERT_EQ(outputs.Prepare(options), 0);
  PaintFrame(7);
  outputs.Screenshot();
  PaintFrame(0);
  outputs.FramePresented(1);  // before the recording: not in it
  outputs.ToggleRecording();
  for (std::uint8_t n = 2; n <= 11; ++n) {
    PaintFrame(n);
    ASSERT_TRUE(outputs.FramePresented(n));
  }
  outputs.ToggleRecording();
  PaintFrame(40);
  outputs.FramePresented(12);
  ASSERT_TRUE(outputs.Finish());
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"vorlund-0001.gif", "vorlund-0001.png"}));

  IndexedPng shot;
  ASSERT_TRUE(ReadIndexedPng(dir + "/vorlund-0001.png", shot));
  EXPECT_EQ(shot.pixels[320 * 10], 17);
  EXPECT_EQ(shot.palette[5], (std::array<std::uint8_t, 3>{20, 28, 255}));  // DAC (5, 7, 63)

  GifFile gif;
  ASSERT_TRUE(ReadGif(dir + "/vorlund-0001.gif", gif));
  ASSERT_EQ(gif.frames.size(), 5u);  // frames 2, 4, 6, 8, 10
  for (std::size_t k = 0; k < 5; ++k) {
    const int n = 2 + 2 * static_cast<int>(k);
    EXPECT_EQ(gif.frames[k].pixels[0], n) << k;
    EXPECT_EQ(gif.frames[k].palette[0][1], (n * 255 + 31) / 63) << k;
  }
}

TEST(WindowKeys, AnEncoderThatFallsBehindDropsFramesButFinishesTheFile) {
  const std::string dir = MakeTempDir();
  const host::Options options = WindowOptions(dir);
  host::CaptureOutputs outputs;
  ASSERT_EQ(outputs.Prepare(options), 0);
  outputs.ToggleRecording();
  // Far faster than 70 frames a second: the GIF encoder cannot keep up.
  for (std::uint64_t n = 1; n <= 4000; ++n) {
    PaintFrame(static_cast<std::uint8_t>(n));
    ASSERT_TRUE(outputs.FramePresented(n));
  }
  ASSERT_TRUE(outputs.Finish());
  GifFile gif;
  ASSERT_TRUE(ReadGif(dir + "/vorlund-0001.gif", gif));
  EXPECT_GT(gif.frames.size(), 0u);
  EXPECT_LT(gif.frames.size(), 2000u);
}

}  // namespace
