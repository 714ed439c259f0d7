// The window's screenshot and recording keys, driven the way a real-time
// front end drives them: frames offered at the emulation's pace, recordings
// started and stopped at will, and an encoder that may fall behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "frontend/capture/capture_outputs.h"
#include "pc/screen.h"
#include "pc/vga_timing.h"
#include "tests/support/media_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

// What the PC would show: picture n.
class Painted {
 public:
  // A pixel is its row plus n, the same across the row, and n is also the green of each DAC entry,
  // so pixels and colours both tell which picture was shown. Each call returns the same screen, so
  // a later Paint changes what an earlier one returned.
  const pc::Screen& Paint(std::uint8_t n) {
    for (std::uint32_t i = 0; i < pc::kScreenBytes; ++i) {
      pixels_[i] = static_cast<std::uint8_t>(i / 320 + n);
    }
    pc::Dac dac;
    for (int i = 0; i < 256; ++i) dac.entries[i] = {std::uint8_t(i & 63), n, 63};
    palette_ = pc::ExpandPalette(dac);
    return screen_;
  }

 private:
  std::array<std::uint8_t, pc::kScreenBytes> pixels_{};
  pc::Palette8 palette_{};
  // Refers to pixels_ and palette_ instead of copying them, so a repaint shows through it without
  // rebuilding it.
  pc::Screen screen_{pc::kModeGraphics, pixels_, &palette_};
};

std::string Texts(const std::vector<host::capture::CaptureEvent>& events) {
  std::string texts;
  for (const host::capture::CaptureEvent& event : events) {
    // The newline after each text lets a search that ends in one check the end of the message too.
    texts += (event.failure ? "failure: " : "") + event.text + "\n";
  }
  return texts;
}

host::capture::CaptureSettings WindowOptions(const std::string& dir) {
  host::capture::CaptureSettings options;
  options.screenshotDir = dir;
  options.screenshotFormat = host::capture::ScreenshotFormat::kRaw;
  return options;
}

TEST(WindowKeys, ScreenshotAndToggledRecordingSaveWhatWasShown) {
  const std::string dir = MakeTempDir();
  const host::capture::CaptureSettings options = WindowOptions(dir);
  host::capture::CaptureOutputs outputs;
  ASSERT_TRUE(outputs.Prepare(options, true).ok());
  Painted screen;
  // The next line repaints the same buffer, so the screenshot must have its own copy by then: row
  // 10 is checked for 17 below, where picture 0 would leave 10.
  outputs.Screenshot(screen.Paint(7));
  EXPECT_TRUE(outputs.FramePresented(1, screen.Paint(0)));  // before the recording: not in it
  outputs.ToggleRecording();
  // This batch is kept and the later one appended to it, because the recording's start is looked
  // up among them at the end.
  std::vector<host::capture::CaptureEvent> events = outputs.TakeEvents();
  std::string notes = Texts(events);
  EXPECT_NE(notes.find("recording gif into " + dir + " until Ctrl+F7\n"), std::string::npos)
      << notes;
  // Picture and frame numbers agree, so a pixel read back names its frame. Frame 11 is the second
  // refresh of the GIF frame begun at 10.
  for (std::uint8_t n = 2; n <= 11; ++n) {
    ASSERT_TRUE(outputs.FramePresented(n, screen.Paint(n)));
  }
  outputs.ToggleRecording();
  // Comes after the recording was stopped. Were it still running, frame 12 would be next in the
  // every-second-frame sequence and make a sixth GIF frame.
  outputs.FramePresented(12, screen.Paint(40));
  // Has to come before the folder is listed and the files are read, since encoding may still be
  // under way until then.
  ASSERT_TRUE(outputs.Finish());
  EXPECT_EQ(ListDir(dir), (std::vector<std::string>{"vorlund-0001.gif", "vorlund-0001.png"}));
  // In whichever order they finished; nothing printed them.
  for (host::capture::CaptureEvent& event : outputs.TakeEvents())
    events.push_back(std::move(event));
  notes = Texts(events);
  EXPECT_NE(notes.find("screenshot saved as " + dir + "/vorlund-0001.png\n"), std::string::npos)
      << notes;
  EXPECT_NE(notes.find("recorded 5 frames to " + dir + "/vorlund-0001.gif\n"), std::string::npos)
      << notes;
  // The same as facts, for a front end that shows them: the recording's
  // length is its 5 GIF frames of 2 refreshes each.
  using Kind = host::capture::CaptureEvent::Kind;
  const auto find = [&](Kind kind) {
    const auto it =
        std::find_if(events.begin(), events.end(),
                     [&](const host::capture::CaptureEvent& e) { return e.kind == kind; });
    // A missing event gives a default one, so the checks below can fail without dereferencing the
    // end iterator.
    return it == events.end() ? host::capture::CaptureEvent{} : *it;
  };
  EXPECT_EQ(find(Kind::kRecordingStarted).kind, Kind::kRecordingStarted);
  EXPECT_EQ(find(Kind::kScreenshotSaved).path, dir + "/vorlund-0001.png");
  const host::capture::CaptureEvent saved = find(Kind::kRecordingSaved);
  EXPECT_EQ(saved.path, dir + "/vorlund-0001.gif");
  EXPECT_EQ(saved.frames, 5u);
  EXPECT_EQ(saved.lengthNs, pc::TimeOfDot(10 * pc::kDotsPerFrame));  // 142.7 ms

  IndexedPng shot;
  ASSERT_TRUE(ReadIndexedPng(dir + "/vorlund-0001.png", shot));
  // Row 10, column 0 of picture 7: 10 + 7 = 17.
  EXPECT_EQ(shot.pixels[320 * 10], 17);
  EXPECT_EQ(shot.palette[5], (std::array<std::uint8_t, 3>{20, 28, 255}));  // DAC (5, 7, 63)

  GifFile gif;
  ASSERT_TRUE(ReadGif(dir + "/vorlund-0001.gif", gif));
  ASSERT_EQ(gif.frames.size(), 5u);  // frames 2, 4, 6, 8, 10
  for (std::size_t k = 0; k < 5; ++k) {
    const int n = 2 + 2 * static_cast<int>(k);
    EXPECT_EQ(gif.frames[k].pixels[0], n) << k;
    // Adding 31 before the division rounds to the nearest value: n = 10 gives 2581 / 63 = 40.
    EXPECT_EQ(gif.frames[k].palette[0][1], (n * 255 + 31) / 63) << k;
  }
}

TEST(WindowKeys, AnEncoderThatFallsBehindDropsFramesButFinishesTheFile) {
  const std::string dir = MakeTempDir();
  const host::capture::CaptureSettings options = WindowOptions(dir);
  host::capture::CaptureOutputs outputs;
  ASSERT_TRUE(outputs.Prepare(options, true).ok());
  outputs.ToggleRecording();
  Painted screen;
  // Far faster than 70 frames a second: the GIF encoder cannot keep up.
  for (std::uint64_t n = 1; n <= 4000; ++n) {
    // Has to stay true while frames are being dropped: a drop is reported as an event, not as a
    // failure. The cast makes the picture number wrap every 256 frames.
    ASSERT_TRUE(outputs.FramePresented(n, screen.Paint(static_cast<std::uint8_t>(n))));
  }
  ASSERT_TRUE(outputs.Finish());
  const std::vector<host::capture::CaptureEvent> events = outputs.TakeEvents();
  const std::string notes = Texts(events);
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const host::capture::CaptureEvent& e) {
    return e.kind == host::capture::CaptureEvent::Kind::kFramesDropped && e.frames > 0;
  }));
  EXPECT_NE(notes.find(" frames were dropped from " + dir +
                       "/vorlund-0001.gif: the encoder could not keep up\n"),
            std::string::npos)
      << notes;
  GifFile gif;
  ASSERT_TRUE(ReadGif(dir + "/vorlund-0001.gif", gif));
  EXPECT_GT(gif.frames.size(), 0u);
  // Taking every second of 4000 frames would give 2000, so a smaller count shows the drops in the
  // file itself.
  EXPECT_LT(gif.frames.size(), 2000u);
}

}  // namespace
