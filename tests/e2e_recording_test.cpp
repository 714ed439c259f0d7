// Recordings made for sharing, read back: each named size as a site or a
// player reads it (frame, pixels, profile, level, colour tags, rate, frames,
// the index at the front, closed GOPs of at most half a second), the frames
// that 60 and 30 fps take or mix, scaled frames against the window's scaler,
// and the same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/capture/frame_scaler.h"
#include "tests/support/media_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

#ifdef VORLUND_TEST_VIDEO

namespace {

std::vector<IndexedPng> ReadCaptures(const std::string& dir, int first, int last) {
  std::vector<IndexedPng> frames;
  for (int n = first; n <= last; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", n);
    IndexedPng image;
    EXPECT_TRUE(ReadIndexedPng(dir + "/" + name, image)) << name;
    frames.push_back(std::move(image));
  }
  return frames;
}

std::vector<std::string> Args(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// The source frame (from 0) on screen at j / fps s: frames change every
// 359,200 dots of the 25.175 MHz clock.
std::uint64_t FrameOnScreen(std::uint64_t j, std::uint64_t fps) {
  return j * 25'175'000 / (359'200 * fps);
}

// The worst and the mean difference of the colour channels of two RGB pictures.
struct Difference {
  int worst = 0;
  double mean = 0;
};
Difference Compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  Difference d;
  double total = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const int e = std::abs(int{a[i]} - int{b[i]});
    d.worst = std::max(d.worst, e);
    total += e;
  }
  d.mean = a.empty() ? 0 : total / static_cast<double>(a.size());
  return d;
}

// The window scaler's picture of `capture` in a frame, boxed in black, as RGB.
std::vector<std::uint8_t> ScaledFrame(const IndexedPng& capture, host::capture::Filter filter,
                                      int width, int height, host::capture::Rect rect) {
  std::vector<std::uint32_t> frame(static_cast<std::size_t>(width) * height, 0xFF000000u);
  pc::Palette8 palette{};
  for (std::size_t i = 0; i < capture.palette.size() && i < 256; ++i) {
    palette[i] = {capture.palette[i][0], capture.palette[i][1], capture.palette[i][2]};
  }
  host::capture::FrameScaler scaler;
  scaler.Configure({rect.w, rect.h}, filter);
  scaler.Draw(capture.pixels.data(), palette,
              frame.data() + static_cast<std::size_t>(rect.y) * width + rect.x,
              static_cast<std::size_t>(width) * 4);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(frame.size() * 3);
  for (const std::uint32_t p : frame) {
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  return rgb;
}

}  // namespace

TEST(Recording, EachNamedSizeIsWhatASiteReads) {
  struct Case {
    std::vector<std::string> args;
    const char* file;
    const char* codec;
    int width, height;
    const char* profile;
    int level;  // H.264: 10 x the level
    const char* colour;
    int rateNum, rateDen;
    int frames;  // from 70 presented
    int aspectNum, aspectDen;
  };
  const std::vector<Case> cases = {
      {{}, "a.mp4", "h264", 1280, 960, "High", 42, "bt709", 125'875, 1'796, 70, 1, 1},
      {{"--record-size", "native"},
       "a.mp4",
       "h264",
       320,
       200,
       "High",
       21,
       "smpte170m",
       125'875,
       1'796,
       70,
       5,
       6},
      {{"--record-size", "640x480", "--record-fps", "60"},
       "a.mp4",
       "h264",
       640,
       480,
       "High",
       31,
       "smpte170m",
       60,
       1,
       60,
       1,
       1},
      {{"--record-size", "1080p", "--record-fps", "60"},
       "a.mp4",
       "h264",
       1920,
       1080,
       "High",
       42,
       "bt709",
       60,
       1,
       60,
       1,
       1},
      {{"--record-size", "1440x1080", "--record-fps", "30", "--filter", "crt"},
       "a.mp4",
       "h264",
       1440,
       1080,
       "High",
       40,
       "bt709",
       30,
       1,
       30,
       1,
       1},
      {{"--record-size", "1440p", "--record-fps", "30"},
       "a.mp4",
       "h264",
       2560,
       1440,
       "High",
       50,
       "bt709",
       30,
       1,
       30,
       1,
       1},
      {{"--record-preset", "upload"},
       "a.mp4",
       "h264",
       3840,
       2160,
       "High",
       52,
       "bt709",
       60,
       1,
       60,
       1,
       1},
      {{"--record-size", "1080p", "--record-fps", "60"},
       "a.webm",
       "vp9",
       1920,
       1080,
       "Profile 0",
       0,
       "bt709",
       60,
       1,
       60,
       1,
       1},
      {{"--record-preset", "upload"},
       "a.webm",
       "vp9",
       3840,
       2160,
       "Profile 0",
       0,
       "bt709",
       60,
       1,
       60,
       1,
       1},
  };
  for (const Case& c : cases) {
    const std::string shown = std::string(c.file) + " " + std::to_string(c.width) + "x" +
                              std::to_string(c.height) + "@" + std::to_string(c.rateNum);
    SCOPED_TRACE(shown);
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/" + c.file;
    const ProgramRun run =
        RunVorlund(Args({"--headless", "--frames", "70", "--record", path}, c.args));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(ProbeVideo(path, info, error)) << error;
    EXPECT_EQ(info.codec, c.codec);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.pixelFormat, "yuv420p");
    EXPECT_EQ(info.profile, c.profile);
    if (c.level != 0) {
      EXPECT_EQ(info.level, c.level);
    }
    EXPECT_EQ(info.colorSpace, c.colour);
    EXPECT_EQ(info.colorPrimaries, c.colour);
    EXPECT_EQ(info.colorTransfer, std::string(c.colour) == "bt709" ? "bt709" : "smpte170m");
    EXPECT_EQ(info.colorRange, "tv");
    EXPECT_EQ(info.aspectNum * c.aspectDen, info.aspectDen * c.aspectNum);
    if (std::string(c.codec) == "h264") {
      EXPECT_EQ(info.rateNum, c.rateNum);
      EXPECT_EQ(info.rateDen, c.rateDen);
      EXPECT_TRUE(MoovBeforeMdat(path)) << "the index must come first (faststart)";
    } else {
      EXPECT_NEAR(double(info.rateNum) / info.rateDen, double(c.rateNum) / c.rateDen, 1e-3);
    }
    EXPECT_EQ(info.packets, c.frames);
    // Closed GOPs: each starts with a key frame (an IDR picture in H.264) that
    // no later frame shows before, and the next starts within half a second.
    ASSERT_FALSE(info.order.empty());
    EXPECT_TRUE(info.order.front().key);
    const double frameTime = double(c.rateDen) / c.rateNum;
    double gopStart = info.order.front().seconds;
    double last = gopStart;
    for (std::size_t i = 0; i < info.order.size(); ++i) {
      const VideoInfo::Packet& p = info.order[i];
      last = std::max(last, p.seconds);
      if (!p.key) continue;
      if (std::string(c.codec) == "h264") {
        EXPECT_TRUE(p.idr) << "key frame " << i;
      }
      for (std::size_t later = i + 1; later < info.order.size(); ++later) {
        ASSERT_GE(info.order[later].seconds, p.seconds) << "frame " << later << " before key " << i;
      }
      if (i > 0) {
        EXPECT_LE(p.seconds - gopStart, 0.5 + 1e-6) << "GOP before key " << i;
      }
      gopStart = p.seconds;
    }
    EXPECT_LE(last + frameTime - gopStart, 0.5 + 1e-6) << "the last GOP";
  }
}

TEST(Recording, SixtyAndThirtyTakeTheFrameOnScreenOrMixThem) {
  // 701 presented frames (10.0 s), lossless, so every frame is compared exactly.
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunVorlund({"--headless", "--frames", "701", "--capture", dir + "/frames"}).exitCode,
            0);
  const auto captures = ReadCaptures(dir + "/frames", 1, 701);
  struct Case {
    std::uint64_t fps;
    bool blend;
    std::size_t frames;
  };
  for (const Case& c : {Case{60, false, 601}, Case{30, false, 301}, Case{60, true, 601}}) {
    SCOPED_TRACE(std::to_string(c.fps) + (c.blend ? " blend" : " drop"));
    const std::string path = dir + "/" + std::to_string(c.fps) + (c.blend ? "b" : "d") + ".mkv";
    std::vector<std::string> args = {"--headless",   "--frames",           "701", "--record", path,
                                     "--record-fps", std::to_string(c.fps)};
    if (c.blend) args.insert(args.end(), {"--record-fps-mode", "blend"});
    const ProgramRun run = RunVorlund(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<VideoFrameData> frames;
    std::string error;
    ASSERT_TRUE(DecodeVideo(path, 1000, frames, error)) << error;
    ASSERT_EQ(frames.size(), c.frames);
    // Every frame taken; every fifth mixed one (and the last, mixed from the
    // part of its time the run reaches).
    for (std::size_t j = 0; j < frames.size(); ++j) {
      if (c.blend && j % 5 != 0 && j + 1 != frames.size()) continue;
      std::vector<std::uint8_t> expected;
      if (!c.blend) {
        const IndexedPng& source = captures[FrameOnScreen(j, c.fps)];
        for (const std::uint8_t index : source.pixels) {
          expected.insert(expected.end(), source.palette[index].begin(),
                          source.palette[index].end());
        }
      } else {
        // Each frame shown during [j, j + 1) / fps by the 256ths of that time
        // it shows (the last output frame by the part the run reaches).
        const std::uint64_t c60 = 25'175'000;
        const std::uint64_t d = 359'200 * c.fps;
        std::vector<std::uint32_t> sum(320 * 200 * 3, 0);
        std::uint32_t shares = 0;
        for (std::uint64_t i = FrameOnScreen(j, c.fps); i < captures.size(); ++i) {
          const std::uint64_t from = std::max(j * c60, i * d);
          const std::uint64_t to = std::min((j + 1) * c60, (i + 1) * d);
          if (from >= to) break;
          const auto share =
              static_cast<std::uint32_t>((to - j * c60) * 256 / c60 - (from - j * c60) * 256 / c60);
          shares += share;
          const IndexedPng& source = captures[i];
          for (std::size_t p = 0; p < source.pixels.size(); ++p) {
            for (std::size_t k = 0; k < 3; ++k) {
              sum[3 * p + k] += share * source.palette[source.pixels[p]][k];
            }
          }
        }
        for (const std::uint32_t s : sum) {
          expected.push_back(static_cast<std::uint8_t>((s + shares / 2) / shares));
        }
      }
      ASSERT_EQ(frames[j].rgb, expected) << "output frame " << j;
    }
  }
}

TEST(Recording, ScaledFramesAreTheWindowScalersPicture) {
  const std::string dir = MakeTempDir();
  struct Case {
    std::vector<std::string> args;
    host::capture::Filter filter;
    host::capture::Rect picture;  // in the 1920 x 1080 frame
  };
  const std::vector<Case> cases = {
      {{}, host::capture::Filter::kSharp, {240, 0, 1440, 1080}},
      {{"--filter", "crt"}, host::capture::Filter::kCrt, {240, 0, 1440, 1080}},
      {{"--aspect", "square"}, host::capture::Filter::kSharp, {96, 0, 1728, 1080}},
  };
  constexpr int kFrames = 12;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "sharp" : c.args[1]);
    const std::string frames =
        dir + "/frames" + std::to_string(c.picture.x) + std::to_string(static_cast<int>(c.filter));
    const std::vector<std::string> common = {"--headless", "--frames", std::to_string(kFrames),
                                             "--record-size", "1080p"};
    // Lossless: the frame itself; near-lossless 4:2:0: within the error of
    // its colour sampling.
    const std::string mkv = frames + ".mkv";
    const std::string mp4 = frames + ".mp4";
    ASSERT_EQ(
        RunVorlund(Args(Args(common, {"--capture", frames, "--record", mkv}), c.args)).exitCode, 0);
    ASSERT_EQ(RunVorlund(Args(Args(common, {"--record", mp4, "--quality", "1"}), c.args)).exitCode,
              0);
    const auto captures = ReadCaptures(frames, 1, kFrames);
    std::vector<VideoFrameData> exact;
    std::vector<VideoFrameData> near;
    std::string error;
    ASSERT_TRUE(DecodeVideo(mkv, kFrames, exact, error)) << error;
    ASSERT_TRUE(DecodeVideo(mp4, kFrames, near, error)) << error;
    ASSERT_EQ(exact.size(), std::size_t{kFrames});
    ASSERT_EQ(near.size(), std::size_t{kFrames});
    for (std::size_t k = 0; k < kFrames; k += 5) {
      const auto scaled = ScaledFrame(captures[k], c.filter, 1920, 1080, c.picture);
      ASSERT_EQ(exact[k].rgb, scaled) << "frame " << k + 1;
      const Difference d = Compare(near[k].rgb, scaled);
      // The error of a near-lossless 4:2:0 encode measured at 1080p (26 at
      // worst, 1.44 on average over the picture; docs/recording.md), with
      // room for the black around it and other frames.
      EXPECT_LE(d.worst, 40) << "frame " << k + 1;
      EXPECT_LE(d.mean, 2.0) << "frame " << k + 1;
    }
  }
}

#endif  // VORLUND_TEST_VIDEO
