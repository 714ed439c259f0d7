// End-to-end runs of the headless program: the frame sequence, the shutdown
// order, the exit codes and the failure reports, seen from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "frontend/app/headless.h"
#include "frontend/app/run.h"
#include "frontend/base/digest.h"
#include "pc/dac.h"
#include "pc/machine.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

// The CR and LF belong to the expected bytes: the tests compare this with the whole of standard
// output, so a stray byte before or after the line fails them.
const std::string kCredit = "Coded by Pilvo / Vorlund 1997\r\n";

TEST(Run, FramesEndWithTheCreditLineAndExitZero) {
  const ProgramRun run = RunVorlund({"--headless", "--frames", "3", "--summary"});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, kCredit);
  // The Esc keystroke that ended the loop was the one the shutdown took.
  EXPECT_EQ(run.err, "vorlund: 3 frames presented, exit code 0, BIOS keyboard buffer: empty\n");
}

TEST(Run, CaptureWritesEveryPresentedFrameOverTheBackground) {
  const std::string dir = MakeTempDir();
  const ProgramRun run = RunVorlund({"--headless", "--frames", "130", "--capture", dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const auto files = ListDir(dir);
  ASSERT_EQ(files.size(), 130u);
  // The front and back checks rely on ListDir giving the names in order; the zero-padded digits
  // make that frame order too.
  EXPECT_EQ(files.front(), "frame-000001.png");
  EXPECT_EQ(files.back(), "frame-000130.png");
  IndexedPng first;
  ASSERT_TRUE(ReadIndexedPng(dir + "/frame-000001.png", first));
  EXPECT_EQ(first.width, 320u);
  EXPECT_EQ(first.height, 200u);
  EXPECT_EQ(first.palette.size(), 256u);
  // The samples sit around the turns of the pulse: 63 is its peak, 126 its lowest point, 64 and
  // 127 the first steps after each turn, and 130 the last file written.
  for (const int n : {1, 2, 63, 64, 126, 127, 130}) {
    IndexedPng frame;
    ASSERT_TRUE(ReadIndexedPng(dir + "/" + FrameName(static_cast<std::uint64_t>(n)), frame)) << n;
    // Rows 0-64 and column 0 are the background's: logo, then colour 0.
    for (int y = 0; y < 65; ++y) {
      for (int x = 0; x < 320; ++x) {
        // ASSERT leaves the test at the first wrong pixel, where EXPECT could print up to 65 * 320
        // = 20,800 messages for one frame.
        ASSERT_EQ(frame.pixels[y * 320 + x], first.pixels[y * 320 + x])
            << n << " " << x << "," << y;
      }
    }
    for (int y = 44; y < 200; ++y) ASSERT_EQ(frame.pixels[y * 320], 0) << n;
    // The logo ramp's top entry is the pulse level of the frame.
    const int level = n <= 63 ? n : (n <= 126 ? 126 - n : n - 126);
    // The level has to stay a six-bit value: frame 64 gives 126 - 64 = 62 and frame 130 gives 130
    // - 126 = 4. The last branch holds only up to frame 189, where it reaches 63; a later sample
    // would need the next turn as well.
    const std::uint8_t top = pc::Expand6To8(static_cast<std::uint8_t>(level));
    EXPECT_EQ(frame.palette[128], (std::array<std::uint8_t, 3>{top, top, top})) << n;
    EXPECT_EQ(frame.palette[64], (std::array<std::uint8_t, 3>{0, 0, 0}));
  }
}

TEST(Run, CapturesAreTheSameOnEveryRun) {
  const std::string a = MakeTempDir();
  const std::string b = MakeTempDir();
  ASSERT_EQ(RunVorlund({"--headless", "--frames", "5", "--capture", a}).exitCode, 0);
  ASSERT_EQ(RunVorlund({"--headless", "--frames", "5", "--capture", b}).exitCode, 0);
  // Whole files are compared, so the PNG encoding has to be repeatable too, not just the picture.
  for (const auto& name : ListDir(a)) EXPECT_EQ(ReadFile(a + "/" + name), ReadFile(b + "/" + name));
}

TEST(Run, OutOfMemoryReportsAtTheFailingRequest) {
  struct Case {
    const char* memory;
    int exitCode;
    std::string out;
  };
  // The address tells which request ran out: it moves from 0043 through 0058 to 006D as the memory
  // grows. 192002 is one short of the 192003 that lets the run reach the credit line, so the pair
  // pins the limit exactly.
  const Case cases[] = {
      {"192002", 203, "Runtime error 203 at 0000:006D.\r\n"},
      {"128001", 203, "Runtime error 203 at 0000:0058.\r\n"},
      {"0", 203, "Runtime error 203 at 0000:0043.\r\n"},
      {"192003", 0, kCredit},
  };
  for (const Case& c : cases) {
    const ProgramRun run = RunVorlund({"--headless", "--frames", "1", "--memory", c.memory});
    EXPECT_EQ(run.exitCode, c.exitCode) << c.memory;
    // The report is expected on standard output in place of the credit line, not after it.
    EXPECT_EQ(run.out, c.out) << c.memory;
  }
}

TEST(Run, FailedCreditLineIsReportedWhereverStandardOutputGoes) {
  struct Case {
    StandardOutput mode;
    int exitCode;
  };
  // Both modes fail at the same address but with different codes, so the code has to follow the
  // kind of write failure.
  for (const Case c : {Case{StandardOutput::kDevFull, 101}, Case{StandardOutput::kClosed, 6}}) {
    RunSettings settings;
    settings.stdoutMode = c.mode;
    const ProgramRun run = RunVorlund({"--headless", "--frames", "1"}, settings);
    EXPECT_EQ(run.exitCode, c.exitCode);
    char expected[64];
    // The padding is in the text only: with a closed output the exit code is 6 and the report says
    // 006. The report takes 33 characters and a terminating zero, which fits the 64.
    std::snprintf(expected, sizeof expected, "Runtime error %03d at 0000:01C6.\r\n", c.exitCode);
    // Standard output cannot carry the report here, so it has to turn up on standard error, byte
    // for byte.
    EXPECT_EQ(run.err, expected);
  }
}

TEST(Run, KeysDuringTheFlightFollowThePortAndTheBiosRing) {
  // The args are added to options common to the cases; a case without --frames has to end the loop
  // through its own key script. The summary is the whole of standard error, so an extra message
  // fails the case.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string summary;
  };
  // The summaries show the BIOS ring after the shutdown has taken one keystroke. 011B is Esc: scan
  // code 01h in the high byte, ASCII 1Bh in the low one. In the second case two Escs enter the
  // ring, the script's and the one that --frames ends the loop with; one is taken and one stays.
  // The loop's own test looks at the port instead, so an Esc already released is missed there
  // although the ring holds it.
  const Case cases[] = {
      {"typed ahead key is taken by the shutdown, Esc stays",
       {"--frames", "4", "--keys", "0:a"},
       0,
       kCredit,
       "vorlund: 4 frames presented, exit code 0, BIOS keyboard buffer: 011B\n"},
      {"Esc released before the test is missed",
       {"--frames", "6", "--keys", "3:+esc 3:-esc"},
       0,
       kCredit,
       "vorlund: 6 frames presented, exit code 0, BIOS keyboard buffer: 011B\n"},
      {"a tapped Esc goes down after frame 3's test: frame 4's test sees it",
       {"--frames", "9", "--keys", "3:esc"},
       0,
       kCredit,
       "vorlund: 4 frames presented, exit code 0, BIOS keyboard buffer: empty\n"},
      {"a tap typed ahead is seen by frame 1's test",
       {"--frames", "9", "--keys", "0:esc"},
       0,
       kCredit,
       "vorlund: 1 frames presented, exit code 0, BIOS keyboard buffer: empty\n"},
      {"held Esc ends the loop at its frame",
       {"--frames", "9", "--keys", "3:+esc"},
       0,
       kCredit,
       "vorlund: 3 frames presented, exit code 0, BIOS keyboard buffer: empty\n"},
      {"a byte 1 at the port ends the loop; with an empty ring the shutdown waits",
       {"--keys", "2:#01 wait:space"},
       0,
       kCredit,
       "vorlund: 2 frames presented, exit code 0, BIOS keyboard buffer: empty\n"},
      {"Ctrl+Break during the flight does not stop it but breaks the credit line",
       {"--frames", "5", "--keys", "2:ctrl+break"},
       255,
       "",
       "vorlund: 5 frames presented, exit code 255, BIOS keyboard buffer: 011B\n"},
      {"Ctrl+Break while the shutdown waits gives 255 at the credit line",
       {"--keys", "2:#01 wait:ctrl+break"},
       255,
       "",
       "vorlund: 2 frames presented, exit code 255, BIOS keyboard buffer: empty\n"},
      {"Ctrl+C is a break too",
       {"--frames", "3", "--keys", "1:ctrl+c"},
       255,
       "",
       "vorlund: 3 frames presented, exit code 255, BIOS keyboard buffer: 011B\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--summary"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunVorlund(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_EQ(run.err, c.summary) << c.name;
  }
}

TEST(Run, WaitingForAKeyThatNeverComesIsAHostError) {
  // The raw byte ends the loop at frame 1 but puts no keystroke in the BIOS ring, and the script
  // has no wait event to supply one, so the shutdown's wait could never end.
  const ProgramRun run = RunVorlund({"--headless", "--keys", "1:#01"});
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("waits for a keystroke"), std::string::npos);
}

TEST(Run, SignalsEndTheRunPromptlyWithCompleteFiles) {
  // These are SIGINT and SIGTERM. Without --frames or a key script the run has no end of its own,
  // so the signal is what has to stop it.
  for (const int signal : {2, 15}) {
    const std::string dir = MakeTempDir();
    RunSettings settings;
    // The delay leaves time for at least one capture, which the check for a non-empty folder
    // needs. The far longer timeout bounds a run that does not react to the signal.
    settings.killAfterMs = 300;
    settings.killSignal = signal;
    settings.timeoutMs = 10'000;
    const ProgramRun run = RunVorlund({"--headless", "--capture", dir}, settings);
    // This is the shell's convention: 130 for SIGINT and 143 for SIGTERM.
    EXPECT_EQ(run.exitCode, 128 + signal);
    EXPECT_EQ(run.out, "");
    const auto files = ListDir(dir);
    EXPECT_FALSE(files.empty());
    // A PNG cut off in mid-write would not decode, so reading each file back shows that the signal
    // left none half written.
    for (const auto& name : files) {
      IndexedPng image;
      EXPECT_TRUE(ReadIndexedPng(dir + "/" + name, image)) << name;
    }
  }
}

TEST(Run, UnwritableCaptureFolderFailsBeforeTheRun) {
  const std::string dir = MakeTempDir();
  // A plain file in the folder's place fails for root too, where a read-only folder could still be
  // written to.
  const std::string file = dir + "/plain-file";
  {
    std::FILE* f = std::fopen(file.c_str(), "w");
    std::fclose(f);
  }
  // A --screenshot-dir that is a file too, even before a screenshot is asked for.
  for (const char* option : {"--capture", "--screenshot-dir"}) {
    const ProgramRun run = RunVorlund({"--headless", "--frames", "1", option, file});
    EXPECT_EQ(run.exitCode, 3) << option;
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find("not a folder"), std::string::npos) << run.err;
    // Two options take a folder, so the message has to name the one that the bad path came with.
    EXPECT_NE(run.err.find(option), std::string::npos) << run.err;
  }
}

TEST(Run, HelpAndVersion) {
  const ProgramRun help = RunVorlund({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("--headless"), std::string::npos);
  // Every key the player and the window take, and the key script's names.
  for (const char* key : {"F1 ", "Alt+Pause", "Ctrl+F8", "Ctrl+F9", "Ctrl+F11", "Ctrl+F12",
                          "Ctrl+F2 ", "Ctrl+F5 ", "Ctrl+F7 ", "Alt+Enter", "pagedown, insert"}) {
    // The search is for a plain substring, so the blanks in the list matter: F1 without one would
    // be found inside Ctrl+F11.
    EXPECT_NE(help.out.find(key), std::string::npos) << key;
  }
  const ProgramRun version = RunVorlund({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  // VORLUND_VERSION has to be a macro for a string literal, because it is joined to its neighbours
  // at compile time.
  EXPECT_EQ(version.out, "vorlund " VORLUND_VERSION "\n");
}

}  // namespace

namespace {

// Used on colour indices alone, so a wrong palette does not change the digest; the colours need
// the separate checks below.
std::uint32_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
  return host::Fnv1a32(bytes.data(), bytes.size());
}

TEST(Run, LandscapeFramesArePinned) {
  const std::string dir = MakeTempDir();
  ASSERT_EQ(RunVorlund({"--headless", "--frames", "300", "--capture", dir}).exitCode, 0);
  struct Case {
    int frame;
    std::uint32_t pixels;
  };
  const Case cases[] = {{1, 0x701c2835},   {2, 0x263d231b},   {63, 0xfcec60ea},
                        {126, 0xdb8ec585}, {127, 0xb9dab8b8}, {300, 0x10df26d8}};
  for (const Case& c : cases) {
    IndexedPng frame;
    ASSERT_TRUE(ReadIndexedPng(dir + "/" + FrameName(static_cast<std::uint64_t>(c.frame)), frame))
        << c.frame;
    // EXPECT carries on after a mismatch and prints the digest found, so one run shows the new
    // value of each sampled frame that changed.
    EXPECT_EQ(Fnv1a(frame.pixels), c.pixels)
        << "frame " << c.frame << std::hex << " 0x" << Fnv1a(frame.pixels);
    // The terrain ramp stands in every frame's palette; the logo ramp follows the pulse.
    EXPECT_EQ(frame.palette[32], (std::array<std::uint8_t, 3>{93, 93, 53}));
    EXPECT_EQ(frame.palette[31], (std::array<std::uint8_t, 3>{85, 85, 49}));
    EXPECT_EQ(frame.palette[0], (std::array<std::uint8_t, 3>{0, 0, 0}));
    // The pulse level is 126 - 126 = 0 here, so the whole ramp is black, both ends included.
    if (c.frame == 126) {
      for (int i = 64; i <= 128; ++i)
        EXPECT_EQ(frame.palette[i], (std::array<std::uint8_t, 3>{0, 0, 0})) << i;
    }
    // At the peak the top entry is level 63, which scales to 255; the entry below it is 62, and 62
    // * 255 / 63 rounds to 251.
    if (c.frame == 63) {
      EXPECT_EQ(frame.palette[127], (std::array<std::uint8_t, 3>{251, 251, 251}));
      EXPECT_EQ(frame.palette[128], (std::array<std::uint8_t, 3>{255, 255, 255}));
    }
  }
}

// Keeps every presented frame of the boot after the restart it asks for once,
// after frame `restartAfter` of the first boot.
class RestartPart : public host::Part {
 public:
  // Holds copies, so an entry keeps its own picture after the screen has moved on to the next
  // frame.
  struct Shown {
    std::vector<std::uint8_t> pixels;
    pc::Palette8 palette;
  };
  // If the first boot never presents this frame, no restart is asked for and shown stays empty.
  explicit RestartPart(std::uint64_t restartAfter) : restartAfter_(restartAfter) {}
  // Has to run before a boot's first frame: Presented uses the count to tell the boot it discards
  // from the one it keeps.
  void Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& /*screen*/) override { ++boots_; }
  host::Result<host::Request> Presented(std::uint64_t frame, const pc::Screen& screen) override {
    // A default Request lets the run go on. The second boot never enters this branch, so it cannot
    // ask for another restart.
    if (boots_ == 1) return frame == restartAfter_ ? host::Request::Restart() : host::Request{};
    shown.push_back({{screen.pixels.begin(), screen.pixels.end()}, *screen.palette});
    return {};
  }
  std::vector<Shown> shown;

 private:
  std::uint64_t restartAfter_;
  int boots_ = 0;
};

// This host runs inside the test's own process, so it swallows the credit line instead of mixing
// it into the test's output. Returning 0 reports no error, which the exit code of 0 expected below
// depends on.
class QuietHeadless : public host::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  int WriteStandardOutput(const std::uint8_t* /*data*/, std::size_t /*size*/) override { return 0; }
};

// The program's whole state, the renderer's tables and scratch included, is
// as loaded again after a restart: the frames after one, mid-flight, are a
// fresh process's, pixel for pixel and colour for colour.
TEST(Run, ARestartMidFlightDrawsTheFramesOfAFreshProcess) {
  constexpr std::uint64_t kFrames = 300;
  const std::string dir = MakeTempDir();
  const ProgramRun fresh =
      RunVorlund({"--headless", "--frames", std::to_string(kFrames), "--capture", dir});
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;

  host::Options options;
  options.headless = true;
  options.frames = kFrames;
  QuietHeadless frontEnd(options);
  // By frame 150 the pulse has turned at 63 and at 126 and stands at 150 - 126 = 24, so a level
  // that survived the restart would show.
  RestartPart restart(150);
  // Added before the run starts, so that the first boot is counted.
  frontEnd.Add(restart);
  ASSERT_EQ(host::RunProgram(frontEnd, pc::BootConfig{}), 0);
  // The frame limit has to apply afresh to the second boot: 300 frames are kept, besides the 150
  // of the first boot that were not.
  ASSERT_EQ(restart.shown.size(), kFrames);
  for (std::uint64_t n = 1; n <= kFrames; ++n) {
    IndexedPng frame;
    ASSERT_TRUE(ReadIndexedPng(dir + "/" + FrameName(n), frame)) << n;
    const RestartPart::Shown& shown = restart.shown[n - 1];
    ASSERT_EQ(frame.pixels, shown.pixels) << "frame " << n << " after the restart";
    // The sizes are checked first because this form of std::equal takes no end for the second
    // range and would read past a shorter one.
    ASSERT_EQ(frame.palette.size(), shown.palette.size());
    ASSERT_TRUE(std::equal(frame.palette.begin(), frame.palette.end(), shown.palette.begin()))
        << "the palette of frame " << n << " after the restart";
  }
}

// bench/first_frame.c, the start-up's yardstick, does the program's work for
// one frame: its digest is that of the program's frame 1, pixels and colours.
TEST(Run, TheStartUpYardstickDrawsTheProgramsFirstFrame) {
#ifndef VORLUND_FIRST_FRAME
  GTEST_SKIP() << "built without the benchmarks";
#else
  const std::string dir = MakeTempDir();
  const ProgramRun run = RunVorlund({"--headless", "--frames", "1", "--capture", dir});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  IndexedPng frame;
  ASSERT_TRUE(ReadIndexedPng(dir + "/" + FrameName(1), frame));
  // The digest depends on byte order: 64,000 pixel indices come first, then 256 colours of three
  // bytes each, 64,768 bytes in all.
  std::vector<std::uint8_t> bytes = frame.pixels;
  for (const auto& colour : frame.palette) bytes.insert(bytes.end(), colour.begin(), colour.end());
  RunSettings settings;
  // The same runner starts the yardstick instead of the program; it gets no arguments, and the
  // digest line has to be its whole output.
  settings.binary = VORLUND_FIRST_FRAME;
  const ProgramRun yardstick = RunVorlund({}, settings);
  ASSERT_EQ(yardstick.exitCode, 0) << yardstick.err;
  EXPECT_EQ(yardstick.out,
            std::string(host::DigestHex(host::Fnv1a32(bytes.data(), bytes.size())).data()) + "\n");
#endif
}

}  // namespace
