// Screenshots and recordings of headless runs, read back and compared with the
// --capture PNGs of the same run: pixels, palettes, frame counts and rates,
// determinism, and the failures that must leave nothing behind.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/support/media_reader.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

// The exact VGA refresh rate, 25,175,000 / 359,200, reduced.
constexpr int kRateNum = 125'875;
// The AVI and MP4 checks compare the numerator and the denominator separately, so this pair has to
// stay in lowest terms: 25,175,000 and 359,200 share the factor 200.
constexpr int kRateDen = 1'796;

// Both ends of the range are included, so frame n lands at index n - first. A file that cannot be
// read is reported but still takes its place in the vector, which keeps the later indices aligned
// with their frames.
std::vector<IndexedPng> ReadCaptures(const std::string& dir, int first, int last) {
  std::vector<IndexedPng> frames;
  for (int n = first; n <= last; ++n) {
    const std::string name = FrameName(static_cast<std::uint64_t>(n));
    IndexedPng image;
    EXPECT_TRUE(ReadIndexedPng(dir + "/" + name, image)) << name;
    frames.push_back(std::move(image));
  }
  return frames;
}

// The row length of 320 is fixed here, so this suits native 320 x 200 pictures and not an upscaled
// one. Neither x, y nor the palette index is checked.
Rgb ColourAt(const IndexedPng& frame, std::uint32_t x, std::uint32_t y) {
  return frame.palette[frame.pixels[y * 320 + x]];
}

// Output row -> source row for the 2.4 and 4.8 vertical scales.
std::vector<std::uint32_t> RowMap(std::initializer_list<std::uint32_t> pattern) {
  // The result has one entry for each output row, holding the source row it repeats. With {4, 6,
  // 4, 6, 4} five source rows make 24 output rows, and 200 make 960. The pattern needs at least
  // five entries, since y % 5 indexes it.
  std::vector<std::uint32_t> rows;
  for (std::uint32_t y = 0; y < 200; ++y) {
    const std::uint32_t copies = pattern.begin()[y % 5];
    for (std::uint32_t r = 0; r < copies; ++r) rows.push_back(y);
  }
  return rows;
}

// The text may stand anywhere in the name, so a temporary file with more after ".part" is found
// too.
bool HasPartFiles(const std::string& dir) {
  for (const auto& name : ListDir(dir)) {
    if (name.find(".part") != std::string::npos) return true;
  }
  return false;
}

// Each size gets a run of its own that writes both the GIF and the PNGs, so both show the same
// flight. Fourteen frames at every second one make seven GIF frames, matched to captures 1, 3, ...
// 13.
TEST(Record, GifIsEverySecondFrameRepeatedWholePixelsAtEachSize) {
  // Each size, by the repeats of its columns and of rows 5k to 5k + 4.
  struct Case {
    std::vector<std::string> args;
    // The width is 320 times the column repeats, so an output column x shows source column x /
    // columns.
    int width, height, columns;
    // The height is 40 times the sum of the repeats, as 200 rows are 40 groups of five: 2 + 3 + 2
    // + 3 + 2 = 12 gives 480, and 1 + 1 + 1 + 1 + 2 = 6 gives 240.
    std::array<std::uint32_t, 5> repeats;  // of rows 5k to 5k + 4
    // GIF stores the pixel shape as (byte + 15) / 64, and 0 means that none is given. For 5:6
    // pixels, 0.833, the nearest byte is 38: 53 / 64 = 0.828.
    int aspectByte;
  };
  const std::vector<Case> cases = {
      {{}, 640, 480, 2, {2, 3, 2, 3, 2}, 0},
      {{"--record-size", "320x240"}, 320, 240, 1, {1, 1, 1, 1, 2}, 0},
      {{"--record-size", "native"}, 320, 200, 1, {1, 1, 1, 1, 1}, 38},
      {{"--record-size", "640x400", "--aspect", "square"}, 640, 400, 2, {2, 2, 2, 2, 2}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const std::string dir = MakeTempDir();
    const std::string gifPath = dir + "/flight.gif";
    std::vector<std::string> args = {"--headless",    "--frames", "14",   "--capture",
                                     dir + "/frames", "--record", gifPath};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunVorlund(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("recorded 7 frames to " + gifPath), std::string::npos) << run.err;
    EXPECT_FALSE(HasPartFiles(dir));
    const auto captures = ReadCaptures(dir + "/frames", 1, 14);
    GifFile gif;
    ASSERT_TRUE(ReadGif(gifPath, gif));
    EXPECT_EQ(gif.width, c.width);
    EXPECT_EQ(gif.height, c.height);
    EXPECT_EQ(gif.aspectByte, c.aspectByte);
    EXPECT_TRUE(gif.loops);
    // This must stop the test on a mismatch, because the loop below uses the frame number as an
    // index into the seven delays and, doubled, into the captures.
    ASSERT_EQ(gif.frames.size(), 7u);
    // Frame k starts at round(k * 2 / 70.086 s) in hundredths: 0, 3, 6, 9, 11, 14, 17, 20.
    const std::vector<int> delays = {3, 3, 3, 2, 3, 3, 3};
    // Maps each output row to its source row. At 640 x 480 it begins 0, 0, 1, 1, 1, 2, 2, 3, 3, 3,
    // 4, 4, and then goes on with row 5.
    std::vector<std::uint32_t> rows;
    for (std::uint32_t y = 0; y < 200; ++y) rows.insert(rows.end(), c.repeats[y % 5], y);
    // A wrong set of repeats in the table would otherwise send the pixel loop past the end of the
    // map.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(c.height));
    for (std::size_t k = 0; k < gif.frames.size(); ++k) {
      const GifFrame& frame = gif.frames[k];
      const IndexedPng& capture = captures[2 * k];  // frames 1, 3, 5, ...
      EXPECT_EQ(frame.delay, delays[k]) << k;
      // Every shown pixel is the capture's colour, exactly.
      for (int y = 0; y < c.height; ++y) {
        for (int x = 0; x < c.width; ++x) {
          // The comparison is by colour and not by index, since a GIF frame may carry a smaller
          // table than the capture's. It stops at the first wrong pixel, as one bad frame could
          // otherwise report hundreds of thousands.
          ASSERT_EQ(frame.shown[static_cast<std::size_t>(y * c.width + x)],
                    ColourAt(capture, static_cast<std::uint32_t>(x / c.columns),
                             rows[static_cast<std::size_t>(y)]))
              << "GIF frame " << k << " at " << x << "," << y;
        }
      }
      // After the first, a frame is drawn over the one before, within the
      // smallest table that holds what it draws (the flight uses indices
      // below 128).
      if (k == 0) continue;
      // Drawing over the previous picture works only if that picture is left in place, which is
      // what this disposal asks of a viewer.
      EXPECT_EQ(frame.disposal, DISPOSE_DO_NOT) << k;
      // GIF colour tables have a power of two entries, so indices below 128 need no more than 128.
      EXPECT_LE(frame.palette.size(), 128u) << k;
    }
  }
}

#ifdef VORLUND_TEST_VIDEO

struct VideoCase {
  const char* extension;
  const char* codec;
  int width;
  int height;
  bool exact;  // lossless: every frame equals its capture
};

// No size is passed to these runs, so the sizes are the defaults for each file ending. The
// lossless formats keep the 320 x 200 source with 5:6 pixels noted beside it; the lossy ones are
// scaled by 4 and 4.8 to 1280 x 960, which has the 4:3 shape in square pixels.
const VideoCase kVideoCases[] = {
    {"avi", "zmbv", 320, 200, true},
    {"mkv", "ffv1", 320, 200, true},
    {"mp4", "h264", 1280, 960, false},
    {"webm", "vp9", 1280, 960, false},
};

// The file ending alone selects the format here. Unlike the GIF, a video takes every frame of the
// run, so 16 frames flown must give 16 packets and 16 decoded pictures.
TEST(Record, VideoReadsBackAtTheExactRateAndMatchesTheCaptures) {
  constexpr int kFrames = 16;
  for (const VideoCase& c : kVideoCases) {
    SCOPED_TRACE(c.extension);
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/flight." + c.extension;
    const ProgramRun run = RunVorlund({"--headless", "--frames", std::to_string(kFrames),
                                       "--capture", dir + "/frames", "--record", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_FALSE(HasPartFiles(dir));
    VideoInfo info;
    std::string error;
    ASSERT_TRUE(ProbeVideo(path, info, error)) << error;
    EXPECT_EQ(info.codec, c.codec);
    EXPECT_EQ(info.width, c.width);
    EXPECT_EQ(info.height, c.height);
    EXPECT_EQ(info.packets, kFrames);
    // One frame lasts 1,796 / 125,875 s, about 14.268 ms, which neither container can store
    // exactly. Their rate is therefore held to within 0.01 frames a second, while AVI and MP4 must
    // give back the fraction itself.
    if (std::string(c.extension) == "mkv" || std::string(c.extension) == "webm") {
      // Matroska keeps the frame duration in whole nanoseconds, WebM's
      // times are whole milliseconds.
      EXPECT_NEAR(double(info.rateNum) / info.rateDen, double(kRateNum) / kRateDen, 1e-2);
    } else {
      EXPECT_EQ(info.rateNum, kRateNum);
      EXPECT_EQ(info.rateDen, kRateDen);
    }
    if (c.exact) {
      // Multiplying crosswise accepts the ratio in any form, so 10:12 passes as 5:6 does.
      EXPECT_EQ(info.aspectNum * 6, info.aspectDen * 5) << "5:6 pixels";
    }

    const auto captures = ReadCaptures(dir + "/frames", 1, kFrames);
    std::vector<VideoFrameData> frames;
    ASSERT_TRUE(DecodeVideo(path, kFrames, frames, error)) << error;
    // The loops below index the frames up to kFrames, so a short decode has to end the test here.
    ASSERT_EQ(frames.size(), std::size_t{kFrames});
    if (c.exact) {
      for (int k = 0; k < kFrames; ++k) {
        const VideoFrameData& frame = frames[k];
        // Indices are present when the decoder hands back palette pictures. Comparing them as well
        // as the palette catches a swap between two entries of the same colour, which the RGB
        // comparison below cannot see. That one runs in either case.
        if (!frame.indices.empty()) {
          ASSERT_EQ(frame.indices, captures[k].pixels) << "frame " << k + 1;
          ASSERT_EQ(frame.palette, captures[k].palette) << "frame " << k + 1;
        }
        for (std::uint32_t y = 0; y < 200; ++y) {
          for (std::uint32_t x = 0; x < 320; ++x) {
            const Rgb expected = ColourAt(captures[k], x, y);
            const std::uint8_t* got = &frame.rgb[(y * 320 + x) * 3];
            // The extra parentheses are needed: the preprocessor would take the commas inside the
            // braces as separators of the macro's arguments.
            ASSERT_EQ((Rgb{got[0], got[1], got[2]}), expected)
                << "frame " << k + 1 << " " << x << "," << y;
          }
        }
      }
    } else {
      // H.264 is lossy: compare the middle of every source pixel's 4 x 4 or
      // 4 x 6 block in the last frame.
      const VideoFrameData& frame = frames.back();
      const IndexedPng& capture = captures.back();
      // The 4.8 vertical scale in whole rows: 4 + 6 + 4 + 6 + 4 = 24 output rows for five source
      // rows.
      const auto rows = RowMap({4, 6, 4, 6, 4});
      std::vector<std::uint32_t> middle(200);
      // Each later output row overwrites the earlier ones, so after this loop the vector holds the
      // last output row of each source row, not yet the middle.
      for (std::uint32_t out = 0; out < rows.size(); ++out) middle[rows[out]] = out;  // last row
      double total = 0;
      for (std::uint32_t y = 0; y < 200; ++y) {
        // Steps back from the last row into the block, by 2 in the six-row blocks and by 1 in the
        // four-row ones. Source row 0 fills rows 0 to 3 and is read at 2; source row 1 fills 4 to
        // 9 and is read at 7. Away from the edges, the blur between neighbouring blocks counts
        // least.
        const std::uint32_t outY = middle[y] - (y % 5 == 1 || y % 5 == 3 ? 2 : 1);
        for (std::uint32_t x = 0; x < 320; ++x) {
          const Rgb expected = ColourAt(capture, x, y);
          const std::uint8_t* got = &frame.rgb[(outY * 1280 + x * 4 + 2) * 3];
          for (int i = 0; i < 3; ++i) total += std::abs(int(got[i]) - int(expected[i]));
        }
      }
      // The sum runs over 192,000 colour components, so the bound is a mean difference of 3 steps
      // out of 255.
      EXPECT_LT(total / (320.0 * 200 * 3), 3.0) << "mean error per component";
    }
  }
}

// Both ends of 5:7 count, so three of the twelve frames are kept. The PNG names carry the frame's
// number in the run, while the video's own frames count from zero: video frame k is run frame 5 +
// k.
TEST(Record, CaptureRangeLimitsCaptureAndRecording) {
  const std::string dir = MakeTempDir();
  const std::string path = dir + "/range.avi";
  const ProgramRun run = RunVorlund({"--headless", "--frames", "12", "--capture-range", "5:7",
                                     "--capture", dir + "/frames", "--record", path});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ListDir(dir + "/frames"),
            (std::vector<std::string>{"frame-000005.png", "frame-000006.png", "frame-000007.png"}));
  const auto captures = ReadCaptures(dir + "/frames", 5, 7);
  std::vector<VideoFrameData> frames;
  std::string error;
  // The limit of 100 lies well above the three frames expected, so frames recorded outside the
  // range would show up in the count.
  ASSERT_TRUE(DecodeVideo(path, 100, frames, error)) << error;
  ASSERT_EQ(frames.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(frames[k].indices, captures[k].pixels) << k;
    EXPECT_EQ(frames[k].palette, captures[k].palette) << k;
  }
}

#endif  // VORLUND_TEST_VIDEO

TEST(Record, HeadlessOutputIsTheSameOnEveryRun) {
  // Each entry holds the options of one output. The second word also labels the failures, so an
  // entry needs at least two.
  std::vector<std::vector<std::string>> outputs = {
      {"--record", "flight.gif"},
      {"--screenshot-at", "7", "--screenshot-format", "raw"},
      {"--screenshot-at", "7"},
  };
#ifdef VORLUND_TEST_VIDEO
  outputs.push_back({"--record", "flight.avi"});
  outputs.push_back({"--record", "flight.mkv"});
  outputs.push_back({"--record", "flight.mp4"});
  outputs.push_back({"--record", "flight.webm"});
  // Scaled, at 60 fps, mixed.
  outputs.push_back({"--record", "flight.mp4", "--record-size", "1080p", "--record-fps", "60"});
  outputs.push_back({"--record", "flight.avi", "--record-size", "640x480", "--filter", "crt"});
  outputs.push_back({"--record", "flight.mkv", "--record-fps", "30", "--record-fps-mode", "blend"});
#endif
  for (const auto& output : outputs) {
    SCOPED_TRACE(output[1]);
    std::string bytes[2];
    // The reference stores each run's file in its own slot. Each run also gets a new folder, so
    // the second cannot be affected by what the first left, and the folder's name must not find
    // its way into the output.
    for (std::string& got : bytes) {
      const std::string dir = MakeTempDir();
      std::vector<std::string> args = {"--headless", "--frames", "9", "--screenshot-dir", dir};
      // A word with a dot is taken for a file name and put into the run's folder; "1080p", "7" or
      // "crt" pass unchanged. An option value with a dot in it, such as a decimal number, would be
      // turned into a path by mistake.
      for (const auto& a : output)
        args.push_back(a.find('.') != std::string::npos ? dir + "/" + a : a);
      const ProgramRun run = RunVorlund(args);
      ASSERT_EQ(run.exitCode, 0) << run.err;
      const auto files = ListDir(dir);
      ASSERT_EQ(files.size(), 1u);
      got = ReadFile(dir + "/" + files[0]);
      // Two empty files would compare equal and pass for a deterministic output.
      ASSERT_FALSE(got.empty());
    }
    // A plain truth check keeps a failure short: EXPECT_EQ would print both binary files.
    EXPECT_TRUE(bytes[0] == bytes[1]);
  }
}

TEST(Screenshot, SavedAtItsFrameUnderNamesThatNeverOverwrite) {
  const std::string dir = MakeTempDir();
  const std::string shots = dir + "/shots";
  mkdir(shots.c_str(), 0777);
  {
    // A file that is already there takes the first number. It must keep its contents, and the
    // program's own numbering must begin at 0002.
    std::FILE* f = std::fopen((shots + "/vorlund-0001.png").c_str(), "w");
    std::fputs("mine", f);
    std::fclose(f);
  }
  // The requests are given out of order and with a repeat, but are served as the frames come:
  // frame 3 becomes 0002 and frame 5 becomes 0003.
  const ProgramRun raw =
      RunVorlund({"--headless", "--frames", "6", "--capture", dir + "/frames", "--screenshot-dir",
                  shots, "--screenshot-format", "raw", "--screenshot-at", "5", "--screenshot-at",
                  "3", "--screenshot-at", "5"});  // asked twice, taken once
  ASSERT_EQ(raw.exitCode, 0) << raw.err;
  // A second run into the same folder goes on at 0004. It names no format, so it gives the default
  // upscaled picture.
  const ProgramRun upscaled = RunVorlund(
      {"--headless", "--frames", "3", "--screenshot-dir", shots, "--screenshot-at", "3"});
  ASSERT_EQ(upscaled.exitCode, 0) << upscaled.err;
  EXPECT_EQ(ListDir(shots), (std::vector<std::string>{"vorlund-0001.png", "vorlund-0002.png",
                                                      "vorlund-0003.png", "vorlund-0004.png"}));
  EXPECT_EQ(ReadFile(shots + "/vorlund-0001.png"), "mine");
  EXPECT_NE(raw.err.find("frame 3 saved as " + shots + "/vorlund-0002.png"), std::string::npos)
      << raw.err;
  EXPECT_NE(raw.err.find("frame 5 saved as " + shots + "/vorlund-0003.png"), std::string::npos);
  EXPECT_NE(upscaled.err.find(shots + "/vorlund-0004.png"), std::string::npos);

  // The captures start at frame 1, so captures[2] is frame 3 and captures[4] is frame 5.
  const auto captures = ReadCaptures(dir + "/frames", 1, 6);
  IndexedPng shot;
  ASSERT_TRUE(ReadIndexedPng(shots + "/vorlund-0002.png", shot));
  EXPECT_EQ(shot.width, 320u);
  EXPECT_EQ(shot.height, 200u);
  // PNG stores pixels per unit of length, the inverse of a pixel's size. A pixel 5 wide and 6 high
  // therefore has densities in the ratio 6:5, hence the crossed factors.
  EXPECT_EQ(shot.physX * 5, shot.physY * 6) << "pixels are 5:6";
  EXPECT_EQ(shot.pixels, captures[2].pixels);
  EXPECT_EQ(shot.palette, captures[2].palette);
  ASSERT_TRUE(ReadIndexedPng(shots + "/vorlund-0003.png", shot));
  EXPECT_EQ(shot.pixels, captures[4].pixels);

  ASSERT_TRUE(ReadIndexedPng(shots + "/vorlund-0004.png", shot));
  // The size must be right before the loop below indexes 1600 x 1200 pixels.
  ASSERT_EQ(shot.width, 1600u);
  ASSERT_EQ(shot.height, 1200u);
  EXPECT_EQ(shot.palette, captures[2].palette);
  for (std::uint32_t y = 0; y < 1200; ++y) {
    for (std::uint32_t x = 0; x < 1600; ++x) {
      // Each source pixel becomes a block 5 wide and 6 high, which gives the 5:6 shape in square
      // pixels. Integer division finds the source: output 1599, 1199 comes from 319, 199.
      ASSERT_EQ(shot.pixels[y * 1600 + x], captures[2].pixels[(y / 6) * 320 + x / 5])
          << x << "," << y;
    }
  }
}

TEST(Screenshot, DefaultFolderIsTheXdgPicturesFolder) {
  const std::string pictures = MakeTempDir();
  RunSettings withPictures;
  withPictures.env = {"XDG_PICTURES_DIR=" + pictures};
  const ProgramRun fromEnv =
      RunVorlund({"--headless", "--frames", "1", "--screenshot-at", "1"}, withPictures);
  ASSERT_EQ(fromEnv.exitCode, 0) << fromEnv.err;
  EXPECT_EQ(ListDir(pictures), std::vector<std::string>{"vorlund-0001.png"});

  const std::string home = MakeTempDir();
  mkdir((home + "/.config").c_str(), 0777);
  mkdir((home + "/Bilder").c_str(), 0777);
  std::FILE* dirs = std::fopen((home + "/.config/user-dirs.dirs").c_str(), "w");
  std::fputs(
      "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
      "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
      dirs);
  std::fclose(dirs);
  RunSettings withHome;
  // The empty values stand in for any that the tester's own environment has, so the folder can
  // come only from user-dirs.dirs, looked up under HOME/.config.
  withHome.env = {"HOME=" + home, "XDG_PICTURES_DIR=", "XDG_CONFIG_HOME="};
  const ProgramRun fromFile =
      RunVorlund({"--headless", "--frames", "1", "--screenshot-at", "1"}, withHome);
  ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
  EXPECT_EQ(ListDir(home + "/Bilder"), std::vector<std::string>{"vorlund-0001.png"});

  // A folder named but missing is made, as --screenshot-dir's is; a relative
  // path is ignored (the XDG rules), and so the current folder is used.
  struct Case {
    std::string pictures;  // XDG_PICTURES_DIR
    std::string userDirs;  // the value in user-dirs.dirs
    std::string expectIn;  // where the screenshot goes, under `root`
  };
  // The cases share this tree. Each rewrites user-dirs.dirs, with an empty value where the folder
  // comes from the environment or where a relative path there is to be ignored.
  const std::string root = MakeTempDir();
  mkdir((root + "/home").c_str(), 0777);
  mkdir((root + "/home/.config").c_str(), 0777);
  mkdir((root + "/here").c_str(), 0777);
  const Case cases[] = {
      {root + "/made", "", "/made"},
      {"", "$HOME/Made by the file", "/home/Made by the file"},
      {"relative/pictures", "", "/here"},
      {"", "Pictures", "/here"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.pictures + test.userDirs);
    std::FILE* file = std::fopen((root + "/home/.config/user-dirs.dirs").c_str(), "w");
    std::fputs(("XDG_PICTURES_DIR=\"" + test.userDirs + "\"\n").c_str(), file);
    std::fclose(file);
    RunSettings settings;
    settings.env = {"HOME=" + root + "/home", "XDG_PICTURES_DIR=" + test.pictures,
                    "XDG_CONFIG_HOME="};
    settings.workingDir = root + "/here";
    const ProgramRun run =
        RunVorlund({"--headless", "--frames", "1", "--screenshot-at", "1"}, settings);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ListDir(root + test.expectIn), std::vector<std::string>{"vorlund-0001.png"});
    // The last two cases both save into "here", and a picture left by the first of them would push
    // the second on to 0002.
    std::filesystem::remove(root + test.expectIn + "/vorlund-0001.png");
  }
  // Ignoring a relative path also means not creating it on the way.
  EXPECT_FALSE(std::filesystem::exists(root + "/here/relative"));
}

// A tmpfs mounted for the test, when running as root where mounting works.
class SmallDisk {
 public:
  SmallDisk(const char* options) : dir_(MakeTempDir()) {
    // Without root, or where the mount is refused, the folder stays an ordinary one with no size
    // limit, so callers have to ask mounted() before they rely on it.
    mounted_ = geteuid() == 0 && mount("tmpfs", dir_.c_str(), "tmpfs", 0, options) == 0;
  }
  ~SmallDisk() {
    // Unmounting drops the file system with whatever the run wrote into it.
    if (mounted_) umount(dir_.c_str());
  }
  bool mounted() const { return mounted_; }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  bool mounted_ = false;
};

TEST(Record, BadTargetsFailBeforeTheRunAndLeaveNothing) {
  const std::string dir = MakeTempDir();
  const std::string plain = dir + "/plain-file";
  {
    std::FILE* f = std::fopen(plain.c_str(), "w");
    std::fclose(f);
  }
  const std::string device = dir + "/full.avi";
  // The name ends in .avi but leads to a device, so the refusal has to come from looking at what
  // the path points to.
  ASSERT_EQ(symlink("/dev/full", device.c_str()), 0);
  mkdir((dir + "/folder.gif").c_str(), 0777);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string message;
  };
  // Exit code 2 stands for a command line that is wrong in itself, 3 for a target that the system
  // will not let be written. The same.gif case spells one place in two ways, with "/./" and a
  // closing slash, so comparing the two strings would not be enough.
  std::vector<Case> cases = {
      {{"--record", dir + "/flight.ogv"}, 2, "must end in one of: gif, avi, mp4, mkv, webm"},
      {{"--record", dir + "/flight"}, 2, "must end in one of: gif, avi, mp4, mkv, webm"},
      {{"--record", device}, 3, "not a regular file"},
      {{"--record", dir + "/folder.gif"}, 3, "it is a folder"},
      {{"--record", plain + "/flight.gif"}, 3, "Not a directory"},
      {{"--record", "/proc/flight.gif"}, 3, "cannot write in /proc"},
      {{"--record", dir + "/missing/flight.gif"}, 3, "No such file or directory"},
      {{"--screenshot-dir", plain + "/shots", "--screenshot-at", "1"}, 3, "Not a directory"},
      {{"--record", dir + "/same.gif", "--capture", dir + "/./same.gif/"},
       2,
       "is also the --capture folder"},
      {{"--capture-range", "0:5"}, 2, "--capture-range"},
      {{"--capture-range", "9:5"}, 2, "--capture-range"},
  };
  SmallDisk readOnly("size=64k");
  // The mount is made writable and then remounted read-only. Where that is not possible these two
  // cases are left out and the others still run.
  if (readOnly.mounted() &&
      mount("tmpfs", readOnly.dir().c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k") == 0) {
    cases.push_back({{"--record", readOnly.dir() + "/flight.gif"}, 3, "Read-only file system"});
    cases.push_back(
        {{"--screenshot-dir", readOnly.dir(), "--screenshot-at", "1"}, 3, "Read-only file system"});
  }
  // Taken after the plain file, the link and the folder are in place, so the comparison at the end
  // shows just what the runs added or removed.
  const auto before = ListDir(dir);
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunVorlund(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[1] << ": " << run.err;
    // Empty standard output shows that the run was refused before the program printed its closing
    // line.
    EXPECT_EQ(run.out, "") << c.args[1];
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  }
  EXPECT_EQ(ListDir(dir), before);
}

// A copy of the program with no modules beside it: a video format is refused
// as a bad command line, before the capture folder is made.
TEST(Record, AVideoFormatWithoutItsModuleIsRefusedBeforeAnythingIsMade) {
  const std::string dir = MakeTempDir();
  const std::string binary = dir + "/vorlund";
  // The program looks for its modules beside its own binary, so a lone copy in a fresh folder has
  // none to find.
  std::filesystem::copy_file(VORLUND_BINARY, binary);
  RunSettings settings;
  settings.binary = binary;
  const ProgramRun run = RunVorlund(
      {"--headless", "--frames", "2", "--capture", dir + "/frames", "--record", dir + "/f.avi"},
      settings);
  EXPECT_EQ(run.exitCode, 2) << run.err;
  EXPECT_NE(run.err.find("video formats"), std::string::npos) << run.err;
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  // The copy is still alone, so neither the capture folder nor a part of the recording was made.
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{"vorlund"});
}

TEST(Record, FullDiskEndsTheRunAndLeavesNoFile) {
  std::vector<std::string> names = {"flight.gif"};
#ifdef VORLUND_TEST_VIDEO
  names.push_back("flight.avi");
  names.push_back("flight.mp4");
#endif
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // Each format gets a new disk, unmounted at the end of its turn, so one format's leftovers
    // cannot fill the next one's.
    SmallDisk disk("size=256k");
    if (!disk.mounted()) GTEST_SKIP() << "needs root and a tmpfs mount";
    const ProgramRun run =
        RunVorlund({"--headless", "--frames", "3000", "--record", disk.dir() + "/" + name});
    EXPECT_EQ(run.exitCode, 3) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    // The unfinished recording has to be removed as well, under its temporary name and its final
    // one.
    EXPECT_TRUE(ListDir(disk.dir()).empty());
  }
}

TEST(Record, SignalsStillFinishAFileThatPlays) {
  std::vector<std::string> names = {"flight.gif"};
#ifdef VORLUND_TEST_VIDEO
  names.push_back("flight.avi");
  names.push_back("flight.mp4");
#endif
  // These are SIGINT and SIGTERM. No frame count is given to the run, so it goes on until the
  // signal ends it.
  for (const int signal : {2, 15}) {
    for (const std::string& name : names) {
      SCOPED_TRACE(name + " " + std::to_string(signal));
      const std::string dir = MakeTempDir();
      RunSettings settings;
      settings.killAfterMs = 400;
      settings.killAfterFileIn = dir;  // a slow start (sanitizers, a busy machine) is no failure
      settings.killSignal = signal;
      settings.timeoutMs = 20'000;
      const ProgramRun run = RunVorlund({"--headless", "--record", dir + "/" + name}, settings);
      // The shell's convention for a run ended by a signal: 130 for SIGINT and 143 for SIGTERM.
      EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
      // The exact list shows two things at once: the recording got its final name, and no
      // temporary file is left beside it.
      ASSERT_EQ(ListDir(dir), std::vector<std::string>{name});
      if (name.ends_with(".gif")) {
        GifFile gif;
        ASSERT_TRUE(ReadGif(dir + "/" + name, gif));
        EXPECT_FALSE(gif.frames.empty());
      } else {
        VideoInfo info;
        std::string error;
        ASSERT_TRUE(ProbeVideo(dir + "/" + name, info, error)) << error;
        EXPECT_GT(info.packets, 0);
      }
    }
  }
}

}  // namespace
