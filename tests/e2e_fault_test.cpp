// Faults of the system around a headless run: a broken pipe on standard
// output, a capture folder that fills up or disappears, signals, and a display
// that cannot be opened. Each ends with a clear report and its exit code, and
// every file left behind is complete.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

// Every file in `dir` is a whole frame, and they are frames 1, 2, ... in turn.
void ExpectCompleteFrames(const std::string& dir) {
  const auto files = ListDir(dir);
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i], FrameName(i + 1));
    IndexedPng image;
    EXPECT_TRUE(ReadIndexedPng(dir + "/" + files[i], image)) << files[i];
  }
}

TEST(Fault, ReaderOfStandardOutputGoneIsAWriteFaultNotASignal) {
  RunSettings settings;
  settings.stdoutMode = StandardOutput::kBrokenPipe;
  const ProgramRun run = RunVorlund({"--headless", "--frames", "1"}, settings);
  EXPECT_EQ(run.exitCode, 160);
  EXPECT_EQ(run.err, "Runtime error 160 at 0000:01C6.\r\n");
}

TEST(Fault, SigpipeFromOutsideIsIgnored) {
  RunSettings settings;
  settings.duringRunAfterMs = 200;
  settings.duringRun = [](int pid) { kill(pid, SIGPIPE); };
  settings.killAfterMs = 500;
  settings.killSignal = SIGTERM;
  settings.timeoutMs = 10'000;
  const ProgramRun run = RunVorlund({"--headless"}, settings);
  EXPECT_EQ(run.exitCode, 143);
  EXPECT_EQ(run.out, "");
}

// A capture folder on a 64 KiB file system: it fills after a dozen frames.
TEST(Fault, CaptureDiskFullStopsWithCompleteFilesOnly) {
  const std::string dir = MakeTempDir();
  if (geteuid() != 0 || mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "needs root to mount a small tmpfs";
  }
  const ProgramRun run = RunVorlund({"--headless", "--capture", dir});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
  const auto files = ListDir(dir);
  EXPECT_GT(files.size(), 3u);
  EXPECT_NE(run.err.find(FrameName(files.size() + 1)), std::string::npos) << run.err;
  ExpectCompleteFrames(dir);
  umount(dir.c_str());
}

TEST(Fault, CaptureFolderRemovedDuringTheRun) {
  const std::string dir = MakeTempDir();
  RunSettings settings;
  settings.duringRunAfterMs = 300;
  settings.duringRun = [&dir](int) {
    // The program goes on writing; empty the folder until it can be removed.
    for (int tries = 0; tries < 1000 && rmdir(dir.c_str()) != 0; ++tries) {
      for (const auto& name : ListDir(dir)) std::remove((dir + "/" + name).c_str());
    }
  };
  settings.timeoutMs = 20'000;
  const ProgramRun run = RunVorlund({"--headless", "--capture", dir}, settings);
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("No such file or directory"), std::string::npos) << run.err;
  EXPECT_EQ(access(dir.c_str(), F_OK), -1);  // nothing made it come back
}

TEST(Fault, CaptureFolderThatCannotBeMadeFailsBeforeTheRun) {
  const std::string dir = MakeTempDir();
  const ProgramRun run =
      RunVorlund({"--headless", "--frames", "1", "--capture", dir + "/missing/frames"});
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_NE(run.err.find("cannot create folder"), std::string::npos) << run.err;
  EXPECT_EQ(ListDir(dir), std::vector<std::string>{});
}

TEST(Fault, NoDisplayToOpenIsOneLineAndExitFour) {
  RunSettings settings;
  settings.env = {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=x11"};
  settings.timeoutMs = 20'000;
  const ProgramRun run = RunVorlund({"--frames", "1"}, settings);
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(IsOneLine(run.err)) << run.err;
  EXPECT_TRUE(run.err.starts_with("vorlund: ")) << run.err;
}

}  // namespace
