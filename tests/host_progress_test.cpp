// The progress line of long work: its text, how often it may change, and
// which runs show one at all.
#include <gtest/gtest.h>

#include <string>

#include "frontend/app/standard_parts.h"
#include "frontend/player/progress.h"
#include "frontend/player/progress_part.h"

namespace {

constexpr std::uint64_t kMs = 1'000'000;

TEST(Progress, LineShowsFramesPercentRateAndTimeLeftWhereKnown) {
  // The figures are label, current frame, last frame and frames per second. The time left is the
  // remaining frames over the rate, rounded up: 10,000 frames at 91,000 fps is 0.11 s and shows as
  // 0:01, and 999,999 at 100 fps is 9,999.99 s, shown as 2:46:40.
  const struct {
    host::player::ProgressFigures figures;
    const char* line;
  } cases[] = {
      {{"", 1200, 3000, 600.0}, "frame 1200/3000 40%, 600 fps, ETA 0:03"},
      {{"", 1200, 0, 599.6}, "frame 1200, 600 fps"},  // the end not known: no % or ETA
      {{"", 5, 3000, 0}, "frame 5/3000 0%"},          // no rate yet
      {{"fast-forward", 90'000, 100'000, 91'000.0},
       "fast-forward: frame 90000/100000 90%, 91000 fps, ETA 0:01"},
      {{"", 3000, 3000, 800.0}, "frame 3000/3000 100%, 800 fps, ETA 0:00"},
      {{"", 3100, 3000, 800.0}, "frame 3100/3000 100%, 800 fps, ETA 0:00"},  // never past
      {{"", 1, 1'000'000, 100.0}, "frame 1/1000000 0%, 100 fps, ETA 2:46:40"},
      {{"", 0, 7200, 60.0}, "frame 0/7200 0%, 60 fps, ETA 2:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::player::FormatProgress(c.figures), c.line);
}

// Times are host nanoseconds, and an empty string means there is nothing new to draw. The line at
// 500 ms starts the next wait, so 599 ms is still too early and 600 ms is just enough.
TEST(Progress, MeterWaitsHalfASecondThenUpdatesTenTimesASecondAtMost) {
  host::player::ProgressMeter meter("", 10'000);
  EXPECT_EQ(meter.Update(0, 0), "");  // the clock starts
  EXPECT_EQ(meter.Update(100, 100 * kMs), "");
  EXPECT_EQ(meter.Update(499, 499 * kMs), "");  // quick work shows nothing
  EXPECT_EQ(meter.Update(500, 500 * kMs), "frame 500/10000 5%, 1000 fps, ETA 0:10");
  EXPECT_EQ(meter.Update(550, 550 * kMs), "");
  EXPECT_EQ(meter.Update(599, 599 * kMs), "");
  // The rate is the mean since the first update, 1200 frames in 0.6 s, not the 700 frames of the
  // last 100 ms. The 8,800 left take 4.4 s, rounded up to 5, while 12% is cut down.
  EXPECT_EQ(meter.Update(1200, 600 * kMs), "frame 1200/10000 12%, 2000 fps, ETA 0:05");
}

TEST(Progress, ShownOnATerminalForHeadlessFilesAndTheFastForwardOnly) {
  // Each call starts from fresh default options, so no case inherits settings from the one before.
  const auto plan = [](auto set, bool terminal) {
    host::Options options;
    set(options);
    return host::PlanProgress(options, terminal);
  };
  const auto headlessCapture = [](host::Options& o) {
    o.headless = true;
    o.captureDir = "frames";
    o.frames = 3000;
  };
  host::player::ProgressPlan p = plan(headlessCapture, true);
  EXPECT_TRUE(p.show);
  EXPECT_EQ(p.total, 3000u);
  EXPECT_FALSE(plan(headlessCapture, false).show);  // not a terminal
  EXPECT_FALSE(plan(
                   [&](host::Options& o) {
                     headlessCapture(o);
                     o.quiet = true;
                   },
                   true)
                   .show);
  EXPECT_FALSE(plan([](host::Options& o) { o.headless = true; }, true).show);  // no files
  p = plan(
      [](host::Options& o) {
        o.headless = true;
        // A screenshot counts as a file to write, just as a capture folder does.
        o.screenshotAt = {100};
      },
      true);
  EXPECT_TRUE(p.show);
  EXPECT_EQ(p.total, 0u);  // no --frames: the end is not known
  // Without headless the line covers only the run up to the start frame, so that frame is its end.
  p = plan([](host::Options& o) { o.startAt = 5000; }, true);
  EXPECT_TRUE(p.show);
  EXPECT_EQ(p.label, "fast-forward");
  EXPECT_EQ(p.last, 5000u);
  EXPECT_FALSE(plan([](host::Options& o) { o.recordFile = "a.gif"; }, true).show);  // window
}

}  // namespace
