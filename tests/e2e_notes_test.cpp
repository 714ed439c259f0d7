// What a run says on standard error besides its errors: the notes that
// --quiet silences, and the progress line that only a terminal gets.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

// The lines a terminal would show for `text`: a carriage return goes back to
// the start of the line and what follows overwrites it; trailing blanks go.
std::vector<std::string> TerminalLines(const std::string& text) {
  std::vector<std::string> lines(1);
  std::size_t column = 0;
  for (const char c : text) {
    std::string& line = lines.back();
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      lines.emplace_back();
      column = 0;
    } else {
      if (column < line.size()) {
        line[column] = c;
      } else {
        line += c;
      }
      ++column;
    }
  }
  for (std::string& line : lines) line.erase(line.find_last_not_of(' ') + 1);
  if (lines.back().empty()) lines.pop_back();
  return lines;
}

TEST(Notes, QuietDropsNotesAndWarningsButNotErrors) {
  const std::string dir = MakeTempDir();
  const std::vector<std::string> args = {"--headless", "--frames",        "20", "--screenshot-at",
                                         "10",         "--screenshot-at", "30", "--screenshot-dir",
                                         dir};
  const ProgramRun loud = RunVorlund(args);
  EXPECT_EQ(loud.exitCode, 0);
  EXPECT_NE(loud.err.find("vorlund: --screenshot-at 30 is past --frames 20"), std::string::npos);
  EXPECT_NE(loud.err.find("vorlund: screenshot of frame 10 saved as "), std::string::npos);

  std::vector<std::string> quietArgs = args;
  quietArgs.push_back("--quiet");
  const ProgramRun quiet = RunVorlund(quietArgs);
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(quiet.err, "");
  EXPECT_EQ(quiet.out, "Coded by Pilvo / Vorlund 1997\r\n");
  EXPECT_EQ(ListDir(dir).size(), 2u);  // the screenshot was taken all the same

  const ProgramRun failed =
      RunVorlund({"--headless", "--frames", "1", "--quiet", "--capture", "/proc/version"});
  EXPECT_EQ(failed.exitCode, 3);
  EXPECT_TRUE(IsOneLine(failed.err)) << failed.err;
}

// Through script(1), so that the program's streams are a terminal.
ProgramRun OnATerminal(const std::string& arguments) {
  RunSettings settings;
  settings.binary = "/usr/bin/script";
  return RunVorlund({"-qec", std::string(VORLUND_BINARY) + " " + arguments, "/dev/null"}, settings);
}

TEST(Notes, ProgressShowsOnATerminalOnlyAndNeverMixesWithOtherLines) {
  const std::string dir = MakeTempDir();
  // Captured frames take well over half a second on any machine, so the
  // progress shows.
  const std::vector<std::string> args = {"--headless", "--frames",         "1500",
                                         "--capture",  dir + "/frames",    "--screenshot-at",
                                         "1500",       "--screenshot-dir", dir};
  std::string arguments;
  for (const std::string& arg : args) arguments += " " + arg;
  const ProgramRun tty = OnATerminal(arguments);
  ASSERT_EQ(tty.exitCode, 0) << tty.out;
  const std::size_t progress = tty.out.find("\rvorlund: frame ");
  ASSERT_NE(progress, std::string::npos) << tty.out;
  EXPECT_NE(tty.out.find("/1500 ", progress), std::string::npos);
  EXPECT_NE(tty.out.find(" fps, ETA ", progress), std::string::npos);
  // As the terminal shows it: the note and the credit line, each on a line
  // of its own, and nothing left of the progress.
  const std::vector<std::string> lines = TerminalLines(tty.out);
  ASSERT_EQ(lines.size(), 2u) << tty.out;
  EXPECT_TRUE(lines[0].starts_with("vorlund: screenshot of frame 1500 saved as ")) << lines[0];
  EXPECT_EQ(lines[1], "Coded by Pilvo / Vorlund 1997");

  // Not a terminal, or --quiet: no progress.
  const ProgramRun piped = RunVorlund(args);
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_TRUE(piped.err.starts_with("vorlund: screenshot of frame 1500 saved as ")) << piped.err;
  EXPECT_TRUE(IsOneLine(piped.err)) << piped.err;
  const ProgramRun quiet = OnATerminal(arguments + " --quiet");
  EXPECT_EQ(quiet.exitCode, 0);
  EXPECT_EQ(TerminalLines(quiet.out), std::vector<std::string>{"Coded by Pilvo / Vorlund 1997"})
      << quiet.out;
}

}  // namespace
