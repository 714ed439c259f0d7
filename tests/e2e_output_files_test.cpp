// Runs that write into hostile folders: symlinks and FIFOs planted under the
// names of every kind of output, two runs sharing their folders, the longest
// names, and names with control characters in messages. Every file left is
// complete, nothing planted is written through or waited on, and no
// temporary file stays.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/media_reader.h"
#include "tests/support/planted_files.h"
#include "tests/support/png_reader.h"
#include "tests/support/run_program.h"

namespace {

// Looks only at names that start with .vl-, so planted files and finished output don't trip it. It
// is called once per folder, since the entries below a subfolder are not followed.
void ExpectNoTemporaryFiles(const std::string& dir) {
  for (const std::string& name : ListDir(dir)) {
    EXPECT_FALSE(name.starts_with(".vl-")) << dir << "/" << name;
  }
}

// One run meets the whole set of planted names. Numbered frames and the recording have fixed names
// and must take them over, while the screenshot must move on to a free number.
TEST(HostileFolder, PlantedSymlinksAndFifosUnderEveryOutputAreLeftAlone) {
  const std::string dir = MakeTempDir();
  // The victim sits in a temporary folder of its own, outside the tree the run is given, so only a
  // write through one of the links can change it.
  const std::string victim = MakeTempDir() + "/victim";
  Plant(victim, "precious");
  // The folders must exist before anything can be planted in them. The result of mkdir is not
  // checked here, but a failure shows up in the asserts below, which plant something in each
  // folder.
  for (const char* sub : {"/frames", "/shots", "/rec"}) mkdir((dir + sub).c_str(), 0777);
  // The names earlier versions wrote through, and the final names.
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/frames/frame-000001.png.part").c_str()), 0);
  // Frames 2 and 3 find their final names taken, and frame 4 has nothing in its way.
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/frames/frame-000002.png").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/frames/frame-000003.png").c_str(), 0666), 0);
  // Numbers 1 and 2 are both taken, once by a link and once by a FIFO, so the run's only
  // screenshot has to become number 3.
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/shots/vorlund-0001.png").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/shots/vorlund-0002.png").c_str(), 0666), 0);
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/rec/flight.gif").c_str()), 0);
  RunSettings settings;
  // Opening a FIFO for writing blocks until a reader comes, and none ever does here, so a run that
  // waited on one needs a time limit to end.
  settings.timeoutMs = 30'000;
  const ProgramRun run =
      RunVorlund({"--headless", "--frames", "4", "--capture", dir + "/frames", "--screenshot-dir",
                  dir + "/shots", "--screenshot-at", "2", "--screenshot-format", "raw", "--record",
                  dir + "/rec/flight.gif"},
                 settings);
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(ReadFile(victim), "precious");
  for (std::uint64_t n = 1; n <= 4; ++n) {
    IndexedPng frame;
    EXPECT_TRUE(IsRegular(dir + "/frames/" + FrameName(n))) << n;
    EXPECT_TRUE(ReadIndexedPng(dir + "/frames/" + FrameName(n), frame)) << n;
  }
  // The number counts files in the folder, not frames: the picture of frame 2 is saved as 0003.
  EXPECT_NE(run.err.find("saved as " + dir + "/shots/vorlund-0003.png"), std::string::npos)
      << run.err;
  IndexedPng shot;
  EXPECT_TRUE(ReadIndexedPng(dir + "/shots/vorlund-0003.png", shot));
  EXPECT_TRUE(IsRegular(dir + "/rec/flight.gif"));
  GifFile gif;
  EXPECT_TRUE(ReadGif(dir + "/rec/flight.gif", gif));
  for (const char* sub : {"/frames", "/shots", "/rec"}) ExpectNoTemporaryFiles(dir + sub);

    // The video formats: a symlink under the name is replaced, its target kept.
#ifdef VORLUND_TEST_VIDEO
  for (const std::string name : {"flight.avi", "flight.mp4", "flight.mkv"}) {
    SCOPED_TRACE(name);
    const std::string path = (dir + "/rec/").append(name);
    // Each format gets a link of its own, because a successful run leaves a regular file under
    // that name.
    ASSERT_EQ(symlink(victim.c_str(), path.c_str()), 0);
    const ProgramRun video =
        RunVorlund({"--headless", "--frames", "4", "--record", path}, settings);
    ASSERT_EQ(video.exitCode, 0) << video.err;
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_TRUE(IsRegular(path));
    std::vector<VideoFrameData> frames;
    std::string error;
    EXPECT_TRUE(DecodeVideo(path, 100, frames, error)) << error;
    EXPECT_EQ(frames.size(), 4u);
  }
#endif
  // The video runs have written to this folder since it was last checked.
  ExpectNoTemporaryFiles(dir + "/rec");

  // A FIFO as the --record file is refused before the run, without waiting.
  for (const char* extension : {"gif", "avi", "mp4", "mkv"}) {
#ifndef VORLUND_TEST_VIDEO
    if (std::string(extension) != "gif") continue;
#endif
    const std::string fifo = dir + "/rec/fifo." + extension;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
    // Unlike the FIFO under a frame's name, which is replaced, one named by --record ends the run
    // with exit code 3.
    const ProgramRun refused =
        RunVorlund({"--headless", "--frames", "2", "--record", fifo}, settings);
    EXPECT_EQ(refused.exitCode, 3) << refused.err;
    EXPECT_NE(refused.err.find("not a regular file"), std::string::npos) << refused.err;
  }
}

// The second run starts while the first one runs; neither has made the
// folders yet when it is started.
TEST(HostileFolder, TwoRunsSharingTheirFoldersNeverCollideNorLoseAFile) {
  const std::string dir = MakeTempDir();
  std::vector<std::string> args = {"--headless",
                                   "--frames",
                                   "120",
                                   "--capture",
                                   dir + "/frames",
                                   "--screenshot-dir",
                                   dir + "/shots",
                                   "--screenshot-format",
                                   "raw"};
  // Three screenshots spread over the 120 frames, so that both runs have several to number while
  // they share the folder.
  for (const char* frame : {"10", "60", "110"}) {
    args.push_back("--screenshot-at");
    args.push_back(frame);
  }
  ProgramRun second;
  RunSettings settings;
  settings.duringRunAfterMs = 1;
  // The inner run uses default settings, so it has no callback and starts no third run. Its result
  // is read only after the outer call has returned.
  settings.duringRun = [&](int) { second = RunVorlund(args); };
  const ProgramRun first = RunVorlund(args, settings);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  ASSERT_EQ(second.exitCode, 0) << second.err;
  const auto frames = ListDir(dir + "/frames");
  // Both runs write the same 120 names, so there are 120 files and not 240, and each must be a
  // whole picture whichever run wrote it last.
  ASSERT_EQ(frames.size(), 120u);
  for (std::uint64_t n = 1; n <= 120; ++n) {
    IndexedPng frame;
    EXPECT_TRUE(ReadIndexedPng(dir + "/frames/" + FrameName(n), frame)) << n;
  }
  const auto shots = ListDir(dir + "/shots");
  // Screenshots must not replace each other: two runs with three each leave six files.
  ASSERT_EQ(shots.size(), 6u);
  // Either run may get any number, so each name is looked up in the messages of both together.
  const std::string notes = first.err + second.err;
  const std::string shotsDir = dir + "/shots/";
  for (const std::string& name : shots) {
    const std::string path = shotsDir + name;
    IndexedPng shot;
    EXPECT_TRUE(ReadIndexedPng(path, shot)) << name;
    EXPECT_NE(notes.find(path), std::string::npos) << name;
  }
}

TEST(HostileFolder, TheLongestNamesWork) {
  const std::string dir = MakeTempDir();
  // 251 letters and the four of ".gif" make 255 bytes, the usual Linux limit for one name. A
  // temporary name made by adding to the final one would no longer fit.
  const std::string record = dir + "/" + std::string(251, 'r') + ".gif";
  const std::string capture = dir + "/" + std::string(255, 'c');
  const std::string shots = dir + "/" + std::string(255, 's');
  const ProgramRun run = RunVorlund({"--headless", "--frames", "2", "--record", record, "--capture",
                                     capture, "--screenshot-at", "2", "--screenshot-dir", shots});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  GifFile gif;
  EXPECT_TRUE(ReadGif(record, gif));
  // Comparing the whole listing also shows that nothing else was left in the folder.
  EXPECT_EQ(ListDir(capture), (std::vector<std::string>{FrameName(1), FrameName(2)}));
  IndexedPng shot;
  EXPECT_TRUE(ReadIndexedPng(shots + "/vorlund-0001.png", shot));
  EXPECT_EQ(ListDir(shots), std::vector<std::string>{"vorlund-0001.png"});
  // One byte more is refused before the run, not after it.
  const ProgramRun tooLong = RunVorlund(
      {"--headless", "--frames", "2", "--record", dir + "/" + std::string(252, 'r') + ".gif"});
  EXPECT_EQ(tooLong.exitCode, 3) << tooLong.err;
  EXPECT_NE(tooLong.err.find("File name too long"), std::string::npos) << tooLong.err;
  ExpectNoTemporaryFiles(dir);
}

// The folder above the last name is never made in any of these cases, so each run fails and has to
// print a path that holds a control character.
TEST(HostileFolder, ControlCharactersInNamesAreEscapedInMessages) {
  const std::string dir = MakeTempDir();
  struct Case {
    std::vector<std::string> args;
    // The text to find in the message, with the backslash escape spelled out: newline and tab as
    // \n and \t, the escape character as \x1b.
    std::string shown;
  };
  const Case cases[] = {
      {{"--record", dir + "/new\nline/f.gif"}, dir + "/new\\nline"},
      {{"--capture", dir + "/esc\x1b[2J/frames"}, dir + "/esc\\x1b[2J/frames"},
      {{"--screenshot-dir", dir + "/tab\there/x", "--screenshot-at", "1"}, dir + "/tab\\there/x"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--headless", "--frames", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun run = RunVorlund(args);
    EXPECT_EQ(run.exitCode, 3) << run.err;
    // A raw newline from the path would split the message in two.
    EXPECT_TRUE(IsOneLine(run.err)) << run.err;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
  }
}

}  // namespace
