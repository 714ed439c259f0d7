// The run loop and the parts of a native front end, in process: a part can
// end the run with a reason or have the PC booted afresh, and every part is
// finished with the exit code as it stands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/app/headless.h"
#include "frontend/app/run.h"
#include "frontend/platform/exit_codes.h"
#include "pc/machine.h"

namespace {

// Headless, with standard output kept instead of written.
class QuietHeadless : public host::HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override {
    out.append(reinterpret_cast<const char*>(data), size);
    return 0;
  }
  std::string out;
};

// Records the hooks it sees and asks for one thing at one frame.
class ProbePart : public host::Part {
 public:
  ProbePart(std::uint64_t atFrame, host::Result<host::Request> ask)
      : atFrame_(atFrame), ask_(std::move(ask)) {}
  void Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& /*screen*/) override { ++boots; }
  host::Result<host::Request> Presented(std::uint64_t frame,
                                        const pc::Screen& /*screen*/) override {
    lastFrame = frame;
    if (frame != atFrame_ || asked_) return {};
    asked_ = true;
    return ask_;
  }
  host::Result<host::Request> Finish(int exitCode) override {
    finishedWith = exitCode;
    return {};
  }
  int boots = 0;
  std::uint64_t lastFrame = 0;
  int finishedWith = -1;

 private:
  std::uint64_t atFrame_;
  host::Result<host::Request> ask_;
  bool asked_ = false;
};

host::Options Headless(std::uint64_t frames) {
  host::Options options;
  options.headless = true;
  options.frames = frames;
  return options;
}

// Headless, graphics memory is written only for a run that saves pictures from
// it; every other output of a run is the same either way.
TEST(HeadlessPixels, OnlyTheOutputsThatSavePicturesReadThem) {
  struct Case {
    const char* name;
    void (*set)(host::Options&);
    bool reads;
  };
  const Case cases[] = {
      {"nothing", [](host::Options&) {}, false},
      {"--summary, --quiet and --memory",
       [](host::Options& o) {
         o.summary = true;
         o.quiet = true;
         o.memory = 300'000;
       },
       false},
      {"--capture", [](host::Options& o) { o.captureDir = "frames"; }, true},
      {"--record", [](host::Options& o) { o.recordFile = "run.gif"; }, true},
      {"--screenshot-at", [](host::Options& o) { o.screenshotAt = {5}; }, true},
  };
  for (const Case& c : cases) {
    host::Options options = Headless(10);
    c.set(options);
    EXPECT_EQ(host::HeadlessHost(options).ReadsPixels(), c.reads) << c.name;
  }
  // A part added that does not say otherwise reads them.
  const host::Options plain = Headless(10);  // the parts keep a reference
  host::HeadlessHost added(plain);
  ProbePart probe(0, {});
  added.Add(probe);
  EXPECT_TRUE(added.ReadsPixels());
  // The same run without the copy: the same frames, output and exit code.
  host::Options options = Headless(300);
  QuietHeadless blind(options);
  ASSERT_FALSE(blind.ReadsPixels());
  EXPECT_EQ(host::RunProgram(blind, pc::BootConfig{}), 0);
  struct Seeing : QuietHeadless {
    using QuietHeadless::QuietHeadless;
    bool ReadsPixels() const override { return true; }
  } seeing(options);
  EXPECT_EQ(host::RunProgram(seeing, pc::BootConfig{}), 0);
  EXPECT_EQ(blind.out, seeing.out);
  EXPECT_EQ(blind.frame(), seeing.frame());
  EXPECT_EQ(blind.frame(), 300u);
}

TEST(RunLoop, EndsWhenAPartAsksWithItsCodeAndFinishesEveryPart) {
  const host::Options options = Headless(10);
  QuietHeadless frontEnd(options);
  ProbePart probe(4, host::Error::Output("frame 4 could not be written"));
  frontEnd.Add(probe);
  testing::internal::CaptureStderr();
  const int exitCode = host::RunProgram(frontEnd, pc::BootConfig{});
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, host::kExitOutput);
  EXPECT_EQ(err, "vorlund: frame 4 could not be written\n");
  EXPECT_EQ(probe.lastFrame, 4u);
  EXPECT_EQ(probe.finishedWith, host::kExitOutput);
  EXPECT_EQ(frontEnd.out, "");  // the program never got to its credit line
}

TEST(RunLoop, ARestartBootsAFreshPcAndRunsTheProgramAgain) {
  const host::Options options = Headless(6);
  QuietHeadless frontEnd(options);
  ProbePart probe(3, host::Request::Restart());
  frontEnd.Add(probe);
  EXPECT_EQ(host::RunProgram(frontEnd, pc::BootConfig{}), 0);
  EXPECT_EQ(probe.boots, 2);
  EXPECT_EQ(frontEnd.frame(), 6u);  // counted from the new boot; --frames ended it
  EXPECT_EQ(probe.finishedWith, 0);
  EXPECT_EQ(frontEnd.out, "Coded by Pilvo / Vorlund 1997\r\n");
}

}  // namespace
