// The one way output files are made, against what may be planted in their
// folder: symlinks and FIFOs under the names they take, other runs making the
// same folder, and the longest name the file system allows.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "frontend/base/quote.h"
#include "frontend/capture/output_files.h"
#include "tests/support/planted_files.h"
#include "tests/support/run_program.h"

namespace {

using host::capture::OutputFile;

// Both files are open in one folder at the same time, so their temporary names have to differ. The
// empty listing further down shows that neither way of giving up leaves a temporary behind.
TEST(OutputFile, TemporaryNamesAreHiddenShortUniqueAndGoneOnFailure) {
  const std::string dir = MakeTempDir();
  OutputFile a;
  OutputFile b;
  ASSERT_TRUE(OutputFile::Create(dir, a).ok());
  ASSERT_TRUE(OutputFile::Create(dir, b).ok());
  EXPECT_NE(a.path(), b.path());
  const std::string name = a.path().substr(dir.size() + 1);
  // The prefix and the suffix take four characters each, so ten are left in between to tell one
  // file from another.
  EXPECT_EQ(name.size(), 18u) << name;
  EXPECT_TRUE(name.starts_with(".vl-") && name.ends_with(".tmp")) << name;
  EXPECT_TRUE(IsRegular(a.path()));
  ASSERT_TRUE(a.Write("abc", 3).ok());
  a.Discard();
  {
    // The move hands over the duty to remove the temporary. b is still in scope when the folder is
    // listed, so the removal has to come from the end of this block.
    OutputFile dropped = std::move(b);  // moved, then dropped unfinished
  }
  EXPECT_TRUE(ListDir(dir).empty());
  OutputFile none;
  // Create does not make the folder, and its message is the bare system text without the path.
  const host::Status missing = OutputFile::Create(dir + "/missing", none);
  EXPECT_EQ(missing.message(), "No such file or directory");
}

// Whatever is under a final name is replaced as a name, never written
// through (a symlink's target stays as it was) and never waited on (a FIFO).
TEST(OutputFile, PlantedSymlinksAndFifosAreNeverWrittenThroughNorWaitedOn) {
  const std::string dir = MakeTempDir();
  const std::string victim = MakeTempDir() + "/victim";
  Plant(victim, "precious");
  // Numbers 1 and 2 are taken by a symlink and a FIFO, so "one" lands on 0003 and "two" on 0004.
  // For a numbered commit a planted name counts as used and stays in place.
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/vorlund-0001.png").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/vorlund-0002.png").c_str(), 0666), 0);
  ASSERT_EQ(symlink(victim.c_str(), (dir + "/frame.png").c_str()), 0);
  ASSERT_EQ(mkfifo((dir + "/other.png").c_str(), 0666), 0);

  std::string claimed;
  for (const char* text : {"one", "two"}) {
    OutputFile file;
    ASSERT_TRUE(OutputFile::Create(dir, file).ok());
    ASSERT_TRUE(file.Write(text, 3).ok());
    ASSERT_TRUE(file.CommitNumbered("png", claimed).ok());
  }
  EXPECT_EQ(claimed, dir + "/vorlund-0004.png");
  for (const char* name : {"frame.png", "other.png"}) {
    OutputFile file;
    ASSERT_TRUE(OutputFile::Create(dir, file).ok());
    // Five bytes of the name are written, so frame.png ends up holding "frame".
    ASSERT_TRUE(file.Write(name, 5).ok());
    ASSERT_TRUE(file.CommitAs(dir + "/" + name).ok()) << name;
    EXPECT_TRUE(IsRegular(dir + "/" + name)) << name;
  }
  EXPECT_EQ(ReadFile(victim), "precious");
  EXPECT_EQ(ReadFile(dir + "/vorlund-0003.png"), "one");
  EXPECT_EQ(ReadFile(dir + "/frame.png"), "frame");
  // The exact listing also proves that no temporary outlived its commit.
  EXPECT_EQ(ListDir(dir),
            (std::vector<std::string>{"frame.png", "other.png", "vorlund-0001.png",
                                      "vorlund-0002.png", "vorlund-0003.png", "vorlund-0004.png"}));
}

TEST(OutputFile, TheLongestNameTheFileSystemAllowsWorks) {
  const std::string dir = MakeTempDir();
  // 251 letters and ".png" make 255 bytes, the usual limit for one name. This works because the
  // temporary has a short name of its own instead of one built on the final name.
  const std::string longest = dir + "/" + std::string(251, 'n') + ".png";
  OutputFile file;
  ASSERT_TRUE(OutputFile::Create(dir, file).ok());
  ASSERT_TRUE(file.CommitAs(longest).ok());
  EXPECT_TRUE(IsRegular(longest));
  EXPECT_TRUE(host::capture::CheckOutputFile(longest).ok());
  // One byte over that limit, which the check reports before any file is created.
  const host::Status tooLong = host::capture::CheckOutputFile(dir + "/" + std::string(256, 'n'));
  EXPECT_NE(tooLong.message().find("File name too long"), std::string::npos) << tooLong.message();
}

TEST(OutputFile, AFolderMadeByAnotherRunAtTheSameMomentWillDo) {
  for (int round = 0; round < 20; ++round) {
    const std::string dir = MakeTempDir() + "/made";
    // Sized before the threads start, since each one keeps a reference to its own element and
    // writes there without a lock.
    std::vector<std::string> failures(8);
    std::vector<std::thread> runs;
    runs.reserve(failures.size());
    for (std::string& failure : failures) {
      runs.emplace_back(
          [&dir, &failure] { failure = host::capture::CheckOutputDir(dir, true).message(); });
    }
    // The messages may be read only after every join.
    for (std::thread& run : runs) run.join();
    for (const std::string& failure : failures) EXPECT_EQ(failure, "") << round;
    EXPECT_TRUE(ListDir(dir).empty());
  }
}

TEST(Printable, ControlCharactersAreEscapedAndTheRestKept) {
  EXPECT_EQ(host::Printable("plain/name-ä.png"), "plain/name-ä.png");
  // The backslash is doubled as well, so an escaped newline can't be confused with a backslash and
  // an n in the name itself.
  EXPECT_EQ(host::Printable("a\nb\rc\td\\e\x1b[2J\x7f"), "a\\nb\\rc\\td\\\\e\\x1b[2J\\x7f");
  // The length is given because a plain C string would end at the NUL.
  EXPECT_EQ(host::Printable(std::string("\0z", 2)), "\\x00z");
}

}  // namespace
