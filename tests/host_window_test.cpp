// The window's pure parts: geometry, scaling, the clock, key routing and the
// signs that choose the renderer. None of them needs a display.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/app/options.h"
#include "frontend/base/pacer.h"
#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/keys/key_router.h"
#include "frontend/window/gl_choice.h"
#include "pc/vga_timing.h"
#include "tests/support/planted_files.h"
#include "tests/support/run_program.h"

namespace host {
namespace {

using namespace capture;  // the scaler and its geometry
using namespace keys;     // the key router

TEST(ViewGeometry, PictureIsLetterboxedInItsShapeAndPrescaledForSharp) {
  struct Case {
    Size window;
    Aspect aspect;
    Filter filter;
    Rect picture;
    Size prescale;
  };
  const Case cases[] = {
      {{960, 720}, Aspect::kFourThree, Filter::kSharp, {0, 0, 960, 720}, {3, 3}},
      {{1920, 1080}, Aspect::kFourThree, Filter::kSharp, {240, 0, 1440, 1080}, {4, 5}},
      {{1920, 1080}, Aspect::kSquare, Filter::kSharp, {96, 0, 1728, 1080}, {5, 5}},
      {{1280, 1024}, Aspect::kFourThree, Filter::kNearest, {0, 32, 1280, 960}, {1, 1}},
      {{1000, 500}, Aspect::kFourThree, Filter::kLinear, {166, 0, 667, 500}, {1, 1}},
      {{960, 720}, Aspect::kSquare, Filter::kSharp, {0, 60, 960, 600}, {3, 3}},
      {{640, 480}, Aspect::kFourThree, Filter::kSharp, {0, 0, 640, 480}, {2, 2}},
      {{200, 150}, Aspect::kFourThree, Filter::kSharp, {0, 0, 200, 150}, {1, 1}},
      {{0, 720}, Aspect::kFourThree, Filter::kSharp, {0, 0, 0, 0}, {1, 1}},
  };
  for (const Case& c : cases) {
    const Rect picture = PictureRect(c.window, c.aspect);
    EXPECT_EQ(picture, c.picture) << c.window.w << "x" << c.window.h;
    EXPECT_EQ(Prescale({picture.w, picture.h}, c.filter), c.prescale)
        << c.window.w << "x" << c.window.h;
  }
  EXPECT_EQ(InitialWindowSize(3, Aspect::kFourThree), (Size{960, 720}));
  EXPECT_EQ(InitialWindowSize(2, Aspect::kSquare), (Size{640, 400}));
}

TEST(ViewGeometry, ScaleIsClampedToTheUsableArea) {
  struct Case {
    int scale;
    Aspect aspect;
    Size area;
    Size frame;
    int fitting;
  };
  const Case cases[] = {
      {5, Aspect::kFourThree, {1920, 1200}, {0, 0}, 5},   // 1600 x 1200 just fits
      {5, Aspect::kFourThree, {1920, 1200}, {0, 30}, 4},  // not with a title bar
      {5, Aspect::kFourThree, {1920, 1170}, {0, 0}, 4},   // nor above a panel
      {5, Aspect::kFourThree, {1024, 768}, {0, 0}, 3},
      {16, Aspect::kSquare, {1920, 1080}, {2, 24}, 5},   // 1600 x 1000
      {3, Aspect::kFourThree, {3840, 2160}, {0, 0}, 3},  // never larger than asked
      {4, Aspect::kFourThree, {300, 200}, {0, 0}, 1},    // at least 1
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FittingScale(c.scale, c.aspect, c.area, c.frame), c.fitting)
        << c.scale << " in " << c.area.w << "x" << c.area.h;
  }
}

// How many output pixels each source pixel covers, counting blends by weight.
std::vector<double> Coverage(const std::vector<AxisTap>& taps, int sourceLength) {
  std::vector<double> cover(static_cast<std::size_t>(sourceLength), 0.0);
  for (const AxisTap& tap : taps) {
    cover[tap.a] += (256 - tap.weight) / 256.0;
    cover[tap.b] += tap.weight / 256.0;
  }
  return cover;
}

TEST(FrameScaler, SharpGivesEveryRowTheSameHeightWhereNearestCannot) {
  // 200 rows into 720: nearest makes rows of 3 and 4 pixels; sharp keeps about
  // 3.6 for each, blending only at the seams.
  const auto sharp = AxisTaps(200, 720, 3, Filter::kSharp);
  const auto nearest = AxisTaps(200, 720, 3, Filter::kNearest);
  const auto sharpCover = Coverage(sharp, 200);
  const auto nearestCover = Coverage(nearest, 200);
  // (Linear sampling after the pre-scale, as a GPU does it, keeps the heights
  // within a sixth of a pixel; nearest is a whole pixel out.)
  for (int row = 1; row < 199; ++row) EXPECT_NEAR(sharpCover[row], 3.6, 0.17) << row;
  // Blends only at the seams between neighbouring rows; every source row keeps
  // at least two solid output rows.
  std::vector<int> solid(200, 0);
  for (const AxisTap& tap : sharp) {
    if (tap.weight == 0) {
      ++solid[tap.a];
    } else {
      EXPECT_EQ(tap.b, tap.a + 1);
    }
  }
  for (int row = 0; row < 200; ++row) EXPECT_GE(solid[row], 2) << row;
  EXPECT_EQ(nearestCover[0], 4.0);
  EXPECT_EQ(nearestCover[1], 3.0);
  // An exact multiple has nothing to blend with either filter.
  EXPECT_EQ(AxisTaps(320, 960, 3, Filter::kSharp), AxisTaps(320, 960, 3, Filter::kNearest));
  for (const AxisTap& tap : AxisTaps(320, 960, 3, Filter::kSharp)) EXPECT_EQ(tap.weight, 0);
  // Linear blends across the whole picture, and stays inside it at the edges.
  const auto linear = AxisTaps(320, 960, 1, Filter::kLinear);
  EXPECT_EQ(linear.front(), (AxisTap{0, 0, 0}));
  EXPECT_EQ(linear.back(), (AxisTap{319, 319, 0}));
  EXPECT_EQ(linear[5], (AxisTap{1, 2, 85}));
}

TEST(FrameScaler, DrawsPaletteColoursAndBlendsOnlyAtSeams) {
  std::array<std::uint8_t, 64000> indices{};
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) indices[y * 320 + x] = static_cast<std::uint8_t>((x + y) % 2);
  }
  pc::Palette8 palette{};
  palette[0] = {0, 0, 0};
  palette[1] = {255, 128, 2};
  FrameScaler scaler;
  scaler.Configure({960, 720}, Filter::kSharp);
  const std::size_t pitch = 1000;  // pixels, wider than the picture
  std::vector<std::uint32_t> out(pitch * 720, 0x12345678u);
  scaler.Draw(indices.data(), palette, out.data(), pitch * 4);
  EXPECT_EQ(out[0], 0xFF000000u);
  EXPECT_EQ(out[3], 0xFFFF8002u);
  EXPECT_EQ(out[2 * pitch + 3], 0xFFFF8002u);  // row 2 is still source row 0
  EXPECT_EQ(out[959], 0xFFFF8002u);
  EXPECT_EQ(out[960], 0x12345678u);  // nothing beyond the picture's width
  // Row 3 straddles source rows 0 and 1: a blend of the two colours.
  const std::uint32_t seam = out[3 * pitch + 0];
  EXPECT_GT(seam & 0xFF0000u, 0u);
  EXPECT_LT(seam & 0xFF0000u, 0xFF0000u);
  EXPECT_EQ(out[719 * pitch + 0], 0xFFFF8002u);  // source row 199, column 0
}

// A frame that uses every palette entry, and a palette of distinct colours.
struct TestFrame {
  std::array<std::uint8_t, 64000> indices{};
  pc::Palette8 palette{};
  TestFrame() {
    for (std::uint32_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 24);
    }
    for (std::uint32_t i = 0; i < 256; ++i) {
      palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7),
                    static_cast<std::uint8_t>(255 - i)};
    }
  }
};

// The picture pixel by pixel: each row tap blends two source rows, each of
// them first blended along the row by its column tap, 8 bits per channel.
std::vector<std::uint32_t> ReferencePicture(const TestFrame& frame, Size size, Filter filter) {
  const Size k = Prescale(size, filter);
  const auto columns = AxisTaps(320, size.w, k.w, filter);
  const auto rows = AxisTaps(200, size.h, k.h, filter);
  const auto mix = [](std::uint32_t p, std::uint32_t q, std::uint32_t w) {
    std::uint32_t out = 0xFF000000u;
    for (const int shift : {0, 8, 16}) {
      const std::uint32_t c = (((p >> shift) & 0xFF) * (256 - w) + ((q >> shift) & 0xFF) * w) >> 8;
      out |= c << shift;
    }
    return out;
  };
  const auto colour = [&](std::size_t row, std::size_t column) {
    const auto& c = frame.palette[frame.indices[row * 320 + column]];
    return 0xFF000000u | std::uint32_t{c[0]} << 16 | std::uint32_t{c[1]} << 8 | c[2];
  };
  const auto along = [&](std::size_t row, const AxisTap& tap) {
    return mix(colour(row, tap.a), colour(row, tap.b), tap.weight);
  };
  std::vector<std::uint32_t> out;
  for (const AxisTap& row : rows) {
    for (const AxisTap& column : columns) {
      out.push_back(mix(along(row.a, column), along(row.b, column), row.weight));
    }
  }
  return out;
}

// Draws into a buffer wider than the picture and returns the picture alone,
// checking that nothing beyond its width was touched.
std::vector<std::uint32_t> Drawn(FrameScaler& scaler, const TestFrame& frame,
                                 std::vector<std::uint32_t>& buffer, std::vector<RowRun>* runs) {
  const Size size = scaler.size();
  const std::size_t pitch = static_cast<std::size_t>(size.w) + 3;
  buffer.resize(pitch * static_cast<std::size_t>(size.h), 0x12345678u);
  const auto& drawn = scaler.Draw(frame.indices.data(), frame.palette, buffer.data(), pitch * 4);
  if (runs != nullptr) *runs = drawn;
  std::vector<std::uint32_t> picture;
  for (std::size_t y = 0; y < static_cast<std::size_t>(size.h); ++y) {
    const std::uint32_t* line = buffer.data() + y * pitch;
    picture.insert(picture.end(), line, line + size.w);
    for (std::size_t x = static_cast<std::size_t>(size.w); x < pitch; ++x) {
      EXPECT_EQ(line[x], 0x12345678u) << "row " << y;
    }
  }
  return picture;
}

TEST(FrameScaler, EveryPathDrawsThePictureThatTheTapsDefine) {
  struct Case {
    Size size;
    Filter filter;
  };
  const Case cases[] = {
      {{960, 720}, Filter::kSharp},      // whole columns, blended rows
      {{1440, 1080}, Filter::kSharp},    // blended columns and rows
      {{640, 400}, Filter::kSharp},      // whole multiples both ways
      {{1920, 1440}, Filter::kSharp},    // six times the width
      {{1000, 750}, Filter::kSharp},     //
      {{1600, 1200}, Filter::kNearest},  // five times the width
      {{700, 500}, Filter::kNearest},    // uneven columns
      {{960, 720}, Filter::kLinear},     //
      {{100, 75}, Filter::kLinear},      // smaller than the source
  };
  const TestFrame frame;
  for (const Case& c : cases) {
    FrameScaler scaler;
    scaler.Configure(c.size, c.filter);
    std::vector<std::uint32_t> buffer;
    std::vector<RowRun> runs;
    EXPECT_EQ(Drawn(scaler, frame, buffer, &runs), ReferencePicture(frame, c.size, c.filter))
        << c.size.w << "x" << c.size.h << " filter " << static_cast<int>(c.filter);
    EXPECT_EQ(runs, (std::vector<RowRun>{{0, c.size.h}}));
  }
}

TEST(FrameScaler, RedrawsOnlyTheRowsWhoseSourceRowsChanged) {
  // Source rows 0-99 use palette entries 0-99, rows 100-199 entries 100-199;
  // nothing uses 200-255.
  TestFrame frame;
  for (std::size_t i = 0; i < frame.indices.size(); ++i) {
    frame.indices[i] = static_cast<std::uint8_t>(i / 320 / 100 * 100 + i % 100);
  }
  FrameScaler scaler;
  scaler.Configure({960, 720}, Filter::kSharp);
  const auto rows = AxisTaps(200, 720, 3, Filter::kSharp);
  // The runs of output rows that show source rows first..last.
  const auto showing = [&](int first, int last) {
    std::vector<RowRun> runs;
    for (int y = 0; y < 720; ++y) {
      const auto shows = [&](int row) { return row >= first && row <= last; };
      if (!shows(rows[y].a) && !shows(rows[y].b)) continue;
      if (!runs.empty() && runs.back().end == y) {
        runs.back().end = y + 1;
      } else {
        runs.push_back({y, y + 1});
      }
    }
    return runs;
  };
  std::vector<std::uint32_t> buffer;
  std::vector<RowRun> runs;
  Drawn(scaler, frame, buffer, &runs);
  EXPECT_EQ(runs, (std::vector<RowRun>{{0, 720}}));
  // The same frame again, and a colour that no row uses: nothing to draw.
  Drawn(scaler, frame, buffer, &runs);
  EXPECT_TRUE(runs.empty());
  frame.palette[230] = {1, 2, 3};
  Drawn(scaler, frame, buffer, &runs);
  EXPECT_TRUE(runs.empty());

  struct Step {
    const char* what;
    void (*change)(TestFrame&);
    std::vector<RowRun> runs;
  };
  const Step steps[] = {
      {"one pixel", [](TestFrame& f) { f.indices[50 * 320 + 7] = 3; }, showing(50, 50)},
      {"a colour of the lower half",
       [](TestFrame& f) {
         f.palette[150] = {9, 9, 9};
       },
       showing(100, 199)},
      {"the first and the last row",
       [](TestFrame& f) {
         f.indices[0] = 99;
         f.indices[199 * 320 + 319] = 101;
       },
       {showing(0, 0)[0], showing(199, 199)[0]}},
  };
  for (const Step& step : steps) {
    step.change(frame);
    EXPECT_EQ(Drawn(scaler, frame, buffer, &runs),
              ReferencePicture(frame, {960, 720}, Filter::kSharp))
        << step.what;
    EXPECT_EQ(runs, step.runs) << step.what;
  }
  // A buffer that lost the picture gets all of it again.
  scaler.Invalidate();
  Drawn(scaler, frame, buffer, &runs);
  EXPECT_EQ(runs, (std::vector<RowRun>{{0, 720}}));
}

constexpr std::uint64_t kMs = 1'000'000;

TEST(Pacer, DeadlinesFollowTheHostClockAndPausingStopsTheVirtualOne) {
  Pacer pacer;
  const std::uint64_t start = 5'000 * kMs;
  const std::uint64_t first = pc::NextRetraceStart(0);
  EXPECT_EQ(pacer.Deadline(first, start), start);
  // Later retraces are due exactly as far apart as on the VGA, however late
  // the host asks (within a few refreshes).
  const std::uint64_t tenth = first;
  std::uint64_t v = first;
  for (int i = 0; i < 10; ++i) v = pc::NextRetraceStart(v);
  EXPECT_EQ(pacer.Deadline(v, start + 3 * kMs), start + (v - tenth));
  EXPECT_EQ(pacer.Deadline(v, start + (v - tenth) + 40 * kMs), start + (v - tenth));
  EXPECT_EQ(pacer.resyncs(), 0u);
  // Ten seconds paused are ten seconds the PC never sees.
  pacer.Pause(start + 100 * kMs);
  EXPECT_TRUE(pacer.paused());
  pacer.Resume(start + 10'100 * kMs);
  EXPECT_FALSE(pacer.paused());
  EXPECT_EQ(pacer.Deadline(v, start + 10'100 * kMs), start + 10'000 * kMs + (v - tenth));
  EXPECT_EQ(pacer.resyncs(), 0u);
}

TEST(Pacer, ResynchronisesAfterALongStallInsteadOfRacing) {
  Pacer pacer;
  pacer.Deadline(0, 1'000 * kMs);
  const std::uint64_t refresh = pc::TimeOfDot(pc::kDotsPerFrame);
  // Three refreshes late: still catching up, deadlines stay where they were.
  EXPECT_EQ(pacer.Deadline(refresh, 1'000 * kMs + 4 * refresh), 1'000 * kMs + refresh);
  EXPECT_EQ(pacer.resyncs(), 0u);
  // A suspend of a minute: the clock starts again from now...
  const std::uint64_t wake = 61'000 * kMs;
  EXPECT_EQ(pacer.Deadline(2 * refresh, wake), wake);
  EXPECT_EQ(pacer.resyncs(), 1u);
  // ...and goes on one refresh at a time from there.
  EXPECT_EQ(pacer.Deadline(3 * refresh, wake + 1 * kMs), wake + refresh);
}

TEST(Pacer, ARateChangeRunsTheClockFasterOrSlowerFromThePresent) {
  Pacer pacer;
  const std::uint64_t refresh = pc::TimeOfDot(pc::kDotsPerFrame);
  pacer.Deadline(0, 1'000 * kMs);
  pacer.SetRate(2, 1);  // twice as fast, from the next deadline on
  EXPECT_EQ(pacer.Deadline(refresh, 1'005 * kMs), 1'005 * kMs);
  EXPECT_EQ(pacer.Deadline(refresh + 10 * refresh, 1'006 * kMs), 1'005 * kMs + 5 * refresh);
  pacer.SetRate(1, 3);  // a third of the speed
  EXPECT_EQ(pacer.Deadline(0, 2'000 * kMs), 2'000 * kMs);
  EXPECT_EQ(pacer.Deadline(refresh, 2'000 * kMs), 2'000 * kMs + 3 * refresh);
  EXPECT_EQ(pacer.resyncs(), 0u);
}

TEST(KeyRouter, KeysReachThePcAndShortcutsNeverDo) {
  struct Step {
    KeyEvent event;
    Shortcut shortcut;
    std::optional<PcKey> pc;
  };
  const KeyCode esc{0x01, false};
  const KeyCode alt{0x38, false};
  const KeyCode ctrl{0x1D, false};
  const KeyCode up{0x48, true};
  const KeyCode pause{0x46, true};
  // USB usages, which are SDL's scancodes: 0x29 Escape, 0x52 Up, 0xE2 left
  // Alt, 0xE0 left Ctrl, 0x28 Enter, 0x48 Pause, 0x3A F1, 0x3B F2, 0x3E F5,
  // 0x40 F7, 0x41 F8, 0x42 F9, 0x44 F11, 0x45 F12, 0x04 A.
  const Step steps[] = {
      {{0x29, true}, Shortcut::kNone, PcKey{esc, true}},
      {{0x29, true}, Shortcut::kNone, PcKey{esc, true}},  // a typematic repeat: make again
      {{0x29, false}, Shortcut::kNone, PcKey{esc, false}},
      {{0x52, true}, Shortcut::kNone, PcKey{up, true}},
      {{0x52, false}, Shortcut::kNone, PcKey{up, false}},
      {{0xE2, true}, Shortcut::kNone, PcKey{alt, true}},
      {{0x28, true, false, true}, Shortcut::kFullscreen, std::nullopt},
      {{0x28, true, false, true}, Shortcut::kNone, std::nullopt},  // its repeat
      {{0x28, false, false, true}, Shortcut::kNone, std::nullopt},
      {{0x48, true, false, true}, Shortcut::kPause, std::nullopt},
      {{0x48, false, false, true}, Shortcut::kNone, std::nullopt},
      {{0xE2, false}, Shortcut::kNone, PcKey{alt, false}},
      {{0xE0, true}, Shortcut::kNone, PcKey{ctrl, true}},
      {{0x48, true, true}, Shortcut::kNone, PcKey{pause, true}},  // Ctrl+Break: E0 46
      {{0x48, false, true}, Shortcut::kNone, PcKey{pause, false}},
      {{0x3E, true, true}, Shortcut::kScreenshot, std::nullopt},
      {{0x3E, false, true}, Shortcut::kNone, std::nullopt},
      {{0x40, true, true}, Shortcut::kRecording, std::nullopt},
      {{0x40, false, true}, Shortcut::kNone, std::nullopt},
      // The player's: Ctrl+F8 pause, Ctrl+F9 step, Ctrl+F11/F12 speed, Ctrl+F2
      // restart, F1 help; without Ctrl (or with Alt too) they are the PC's.
      {{0x41, true, true}, Shortcut::kPause, std::nullopt},
      {{0x41, false, true}, Shortcut::kNone, std::nullopt},
      {{0x42, true, true}, Shortcut::kStep, std::nullopt},
      {{0x42, false, true}, Shortcut::kNone, std::nullopt},
      {{0x44, true, true}, Shortcut::kSlower, std::nullopt},
      {{0x44, false, true}, Shortcut::kNone, std::nullopt},
      {{0x45, true, true}, Shortcut::kFaster, std::nullopt},
      {{0x45, false, true}, Shortcut::kNone, std::nullopt},
      {{0x3B, true, true}, Shortcut::kRestart, std::nullopt},
      {{0x3B, false, true}, Shortcut::kNone, std::nullopt},
      {{0x3A, true}, Shortcut::kHelp, std::nullopt},
      {{0x3A, false}, Shortcut::kNone, std::nullopt},
      {{0x42, true}, Shortcut::kNone, PcKey{{0x43, false}, true}},  // F9 alone
      {{0x42, false}, Shortcut::kNone, PcKey{{0x43, false}, false}},
      {{0x42, true, true, true}, Shortcut::kNone, PcKey{{0x43, false}, true}},  // Ctrl+Alt+F9
      {{0x42, false, true, true}, Shortcut::kNone, PcKey{{0x43, false}, false}},
      {{0x3A, true, true}, Shortcut::kNone, PcKey{{0x3B, false}, true}},  // Ctrl+F1: the PC's
      {{0x3A, false, true}, Shortcut::kNone, PcKey{{0x3B, false}, false}},
      {{0x06, true, true}, Shortcut::kNone, PcKey{{0x2E, false}, true}},  // Ctrl+C
      {{0x06, false, true}, Shortcut::kNone, PcKey{{0x2E, false}, false}},
      {{0xE0, false}, Shortcut::kNone, PcKey{ctrl, false}},
      {{0x3A, true}, Shortcut::kHelp, std::nullopt},  // F1 alone
      {{0x3A, false}, Shortcut::kNone, std::nullopt},
      {{0x04, false}, Shortcut::kNone, std::nullopt},  // released, never pressed here
      {{0x101, true}, Shortcut::kNone, std::nullopt},  // a key the PC does not have
  };
  KeyRouter router;
  int i = 0;
  for (const Step& step : steps) {
    const KeyRoute route = router.Route(step.event);
    EXPECT_EQ(route.shortcut, step.shortcut) << "step " << i;
    EXPECT_EQ(route.pc, step.pc) << "step " << i;
    ++i;
  }
  // Losing the keyboard releases whatever the PC still holds.
  router.Route({0x04, true});
  router.Route({0xE5, true});
  const std::vector<PcKey> released = router.ReleaseAll();
  ASSERT_EQ(released.size(), 2u);
  EXPECT_EQ(released[0], (PcKey{{0x1E, false}, false}));
  EXPECT_EQ(released[1], (PcKey{{0x36, false}, false}));
  EXPECT_TRUE(router.ReleaseAll().empty());
}

// In a flood of keys (a paste, a tool typing) each shortcut acts once; the
// same keys a person's pace apart act each time, and the PC's keys are not
// touched.
TEST(KeyRouter, AShortcutActsOnceInABurst) {
  KeyRouter router;
  std::uint64_t now = 5'000 * kMs;
  int screenshots = 0;
  int pauses = 0;
  int keys = 0;
  for (int i = 0; i < 1'000; ++i) {
    for (const KeyEvent& event :
         {KeyEvent{0x3E, true, true, false, now}, KeyEvent{0x3E, false, true, false, now},
          KeyEvent{0x41, true, true, false, now}, KeyEvent{0x41, false, true, false, now},
          KeyEvent{0x04, true, false, false, now}, KeyEvent{0x04, false, false, false, now}}) {
      const KeyRoute route = router.Route(event);
      screenshots += route.shortcut == Shortcut::kScreenshot ? 1 : 0;
      pauses += route.shortcut == Shortcut::kPause ? 1 : 0;
      keys += route.pc ? 1 : 0;
    }
    now += 10'000;  // 10 us apart: a paste
  }
  EXPECT_EQ(screenshots, 1);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(keys, 2'000);                            // the flood's bound is the player's
  EXPECT_TRUE(router.Due(now + 100 * kMs).empty());  // a flood's repeats are gone
  // Two presses read together (after a stall, say) are no flood: the second
  // acts once the burst is over.
  now += 100 * kMs;
  EXPECT_EQ(router.Route({0x3A, true, false, false, now}).shortcut, Shortcut::kHelp);
  EXPECT_EQ(router.Route({0x3A, false, false, false, now}).shortcut, Shortcut::kNone);
  EXPECT_EQ(router.Route({0x3A, true, false, false, now + 1'000}).shortcut, Shortcut::kNone);
  EXPECT_TRUE(router.Due(now + 5 * kMs).empty());  // not over yet
  EXPECT_EQ(router.Due(now + 50 * kMs), std::vector<Shortcut>{Shortcut::kHelp});
  EXPECT_TRUE(router.Due(now + 60 * kMs).empty());
  // After a pause in the keys, and then at a person's pace, each acts.
  for (int i = 0; i < 3; ++i) {
    now += 100 * kMs;
    EXPECT_EQ(router.Route({0x3E, true, true, false, now}).shortcut, Shortcut::kScreenshot);
    EXPECT_EQ(router.Route({0x3E, false, true, false, now}).shortcut, Shortcut::kNone);
  }
}

TEST(WindowOptions, ValuesAreCheckedWithOneLine) {
  struct Case {
    std::vector<const char*> args;
    int exitCode;
    std::string output;
  };
  const Case cases[] = {
      {{"vorlund", "--aspect", "16:9"}, 2, "vorlund: --aspect: '16:9' is not one of 4:3, square\n"},
      {{"vorlund", "--filter", "blur"},
       2,
       "vorlund: --filter: 'blur' is not one of sharp, nearest, linear, crt\n"},
      {{"vorlund", "--renderer", "gpu"},
       2,
       "vorlund: --renderer: 'gpu' is not one of auto, software, accelerated\n"},
      {{"vorlund", "--frame-log", ""}, 2, "vorlund: --frame-log: needs a file name\n"},
      {{"vorlund", "--start-at", "50", "--frames", "10"},
       2,
       "vorlund: --start-at 50 is past --frames 10: the run would end before showing anything\n"},
  };
  for (const Case& c : cases) {
    Options options;
    const Result<ParsedCommandLine> result =
        ParseOptions(static_cast<int>(c.args.size()), c.args.data(), options);
    ASSERT_FALSE(result.ok()) << c.args[1];
    EXPECT_EQ(result.exitCode(), c.exitCode) << c.args[1];
    EXPECT_EQ("vorlund: " + result.message() + "\n", c.output) << c.args[1];
  }
  Options options;
  const char* args[] = {"vorlund", "--aspect",   "square",   "--scale", "2",           "--filter",
                        "linear",  "--renderer", "software", "--vsync", "--fullscreen"};
  const Result<ParsedCommandLine> good = ParseOptions(11, args, options);
  ASSERT_TRUE(good.ok() && good.value().run);
  EXPECT_EQ(options.aspect, Aspect::kSquare);
  EXPECT_EQ(options.scale, 2);
  EXPECT_EQ(options.filter, Filter::kLinear);
  EXPECT_EQ(options.renderer, Renderer::kSoftware);
  EXPECT_TRUE(options.vsync);
  EXPECT_TRUE(options.fullscreen);
  // The player's speeds by every name they go by.
  const struct {
    const char* text;
    std::size_t speed;
  } speeds[] = {{"0.125", 0}, {"1/8", 0}, {"1/4x", 1}, {"0.5", 2},
                {"1", 3},     {"1x", 3},  {"2", 4},    {"4x", 5}};
  for (const auto& speed : speeds) {
    const char* given[] = {"vorlund", "--speed", speed.text, "--start-at", "7", "--paused"};
    const Result<ParsedCommandLine> parsed = ParseOptions(6, given, options);
    ASSERT_TRUE(parsed.ok() && parsed.value().run) << speed.text;
    EXPECT_EQ(options.speed, speed.speed) << speed.text;
    EXPECT_EQ(options.startAt, 7u);
    EXPECT_TRUE(options.paused);
  }
  const char* zero[] = {"vorlund", "--scale", "0"};
  const Result<ParsedCommandLine> bad = ParseOptions(3, zero, options);
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.exitCode(), 2);
  EXPECT_EQ(bad.message().find('\n'), std::string::npos);
}

// auto's signs of no GPU: a render node that opens decides nothing (the probe
// does); none, or LIBGL_ALWAYS_SOFTWARE, is the software path without a probe.
TEST(AutoRenderer, SignsOfNoGpuComeBeforeAnyGlDriver) {
  const std::string dir = MakeTempDir();
  const std::string dri = dir + "/dri";
  ASSERT_EQ(mkdir(dri.c_str(), 0700), 0);
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  EXPECT_EQ(SignsOfNoGpu(dri.c_str()).reason, "no GPU render node in " + dri);
  EXPECT_FALSE(SignsOfNoGpu((dir + "/none").c_str()).accelerated);
  EXPECT_FALSE(SignsOfNoGpu((dir + "/none").c_str()).reason.empty());
  Plant(dri + "/card0", "");  // a display node is not a render node
  EXPECT_FALSE(SignsOfNoGpu(dri.c_str()).reason.empty());
  Plant(dri + "/renderD128", "");
  EXPECT_EQ(SignsOfNoGpu(dri.c_str()).reason, "");
  for (const char* value : {"1", "true"}) {
    setenv("LIBGL_ALWAYS_SOFTWARE", value, 1);
    EXPECT_EQ(SignsOfNoGpu(dri.c_str()).reason, "LIBGL_ALWAYS_SOFTWARE is set") << value;
  }
  for (const char* value : {"0", ""}) {
    setenv("LIBGL_ALWAYS_SOFTWARE", value, 1);
    EXPECT_EQ(SignsOfNoGpu(dri.c_str()).reason, "") << value;
  }
  unsetenv("LIBGL_ALWAYS_SOFTWARE");
  EXPECT_TRUE(SoftwareGlRenderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(SoftwareGlRenderer("softpipe"));
  EXPECT_FALSE(SoftwareGlRenderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)"));
  EXPECT_FALSE(SoftwareGlRenderer("Mesa Intel(R) UHD Graphics 620 (KBL GT2)"));
}

}  // namespace
}  // namespace host
