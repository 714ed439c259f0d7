// Bad command lines, end to end: every option with malformed, out-of-range,
// empty and conflicting values. Each is refused before anything runs, with one
// line on standard error that names the problem, exit code 2, nothing on
// standard output and no file made. A new option adds its rows here.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/run_program.h"

namespace {

// One row of the table. The text is looked for as a plain substring of what the program prints on
// standard error, so a row can pin an option name, a quoted value such as '5:nokey' or a phrase
// such as "out of range"; the longer the text, the more exactly it tells one refusal from another.
struct BadInput {
  std::vector<std::string> args;
  std::string named;  // the error line names this
};

// Several values sit one step past a limit. 1048577 is one more than the --memory value that the
// well-formed test below runs with, and 18446744073709551616 is 2^64, which a 64-bit parse without
// an overflow check would turn into 0. 18446744073709551617 would likewise turn into 1, so "out of
// range" must come from the number as written, not from its wrapped value.
const BadInput kBadInputs[] = {
    // --frames N
    {{"--frames", "many"}, "--frames"},
    {{"--frames", "5abc"}, "5abc"},
    {{"--frames", "1.5"}, "--frames"},
    {{"--frames", "0x10"}, "--frames"},
    {{"--frames", "+5"}, "--frames"},
    {{"--frames", "-1"}, "--frames"},
    {{"--frames", " 5"}, "--frames"},
    {{"--frames", "0"}, "out of range"},
    {{"--frames", "18446744073709551616"}, "out of range"},
    {{"--frames", "99999999999999999999999999"}, "out of range"},
    {{"--frames", ""}, "--frames"},
    {{"--frames"}, "--frames"},
    {{"--frames", "--summary"}, "--frames"},
    {{"--frames", "3", "--frames", "5"}, "more than once"},
    {{"--frames", "3", "--frames=3"}, "more than once"},
    // --memory BYTES
    {{"--memory", "560k"}, "--memory"},
    {{"--memory", "-1"}, "--memory"},
    {{"--memory", "1e5"}, "--memory"},
    {{"--memory", "1048577"}, "out of range"},
    {{"--memory", "2000000"}, "out of range"},
    {{"--memory", "18446744073709551617"}, "out of range"},
    {{"--memory", ""}, "--memory"},
    {{"--memory"}, "--memory"},
    {{"--memory", "1", "--memory", "2"}, "more than once"},
    // --keys SCRIPT
    {{"--keys", "5"}, "'5'"},
    {{"--keys", "x:esc"}, "'x:esc'"},
    {{"--keys", ":esc"}, "':esc'"},
    {{"--keys", "5:"}, "'5:'"},
    {{"--keys", "wait"}, "'wait'"},
    {{"--keys", "5:nokey"}, "'5:nokey'"},
    {{"--keys", "5:ctrl+"}, "'5:ctrl+'"},
    {{"--keys", "5:+"}, "'5:+'"},
    {{"--keys", "5:#1"}, "'5:#1'"},
    {{"--keys", "5:#GG"}, "'5:#GG'"},
    {{"--keys", "99999999999999999999:esc"}, "99999999999999999999"},
    {{"--keys", ""}, "--keys"},
    {{"--keys", " , ; "}, "--keys"},
    {{"--keys=--summary"}, "--keys"},
    {{"--keys", "0:a", "--keys", "1:b"}, "more than once"},
    // --capture DIR (relative names land in the empty working folder)
    {{"--capture", ""}, "--capture"},
    {{"--capture"}, "--capture"},
    {{"--capture", "--summary"}, "--capture"},
    {{"--capture", "a", "--capture", "b"}, "more than once"},
    // --capture-range A:B
    {{"--capture-range", "5:3"}, "--capture-range"},
    {{"--capture-range", "0:3"}, "out of range"},
    {{"--capture-range", "a:b"}, "--capture-range"},
    {{"--capture-range", ":5"}, "--capture-range"},
    {{"--capture-range", ""}, "--capture-range"},
    {{"--capture-range", "1:2", "--capture-range", "3:4"}, "more than once"},
    // --record FILE, --record-format, --quality
    {{"--record", ""}, "--record"},
    {{"--record", "flight.xyz"}, "flight.xyz"},
    {{"--record", "flight"}, "flight"},
    {{"--record", "a.gif", "--record", "b.gif"}, "more than once"},
    {{"--screenshot-at", "1", "--screenshot-dir", "shots", "--record", "flight.xyz"}, "flight.xyz"},
    {{"--capture", "same.gif", "--record", "same.gif"}, "--capture folder"},
    {{"--capture", "out/", "--record", "./out"}, "--capture folder"},
    {{"--frame-log", "frames/frame-000003.png"}, "--frame-log"},
    {{"--record", "a.gif", "--frame-log", "x/../a.gif"}, "same file"},
    {{"--capture", "rec.gif/frames", "--record", "rec.gif"}, "lies inside the --record file"},
    {{"--screenshot-dir", "log", "--frame-log", "log"}, "is also the --frame-log file"},
    {{"--screenshot-dir", "./a.mkv/", "--record", "a.mkv"}, "is also the --record file"},
    {{"--record-format", "ogv"}, "--record-format"},
    // what a recording is asked to be: sizes, rates, modes, the preset
    {{"--record", "a.mp4", "--record-size", "1921x1080"}, "odd"},
    {{"--record", "a.mp4", "--record-size", "1920x1081"}, "odd"},
    {{"--record", "a.mp4", "--record-size", "318x200"}, "smaller than"},
    {{"--record", "a.mp4", "--record-size", "320x198"}, "smaller than"},
    {{"--record", "a.mp4", "--record-size", "7682x4320"}, "larger than 8K"},
    {{"--record", "a.webm", "--record-size", "7680x4322"}, "larger than 8K"},
    {{"--record", "a.mp4", "--record-size", "99998x99998"}, "larger than 8K"},
    {{"--record", "a.mp4", "--record-size", "8k"}, "--record-size"},
    {{"--record", "a.mp4", "--record-size", "1920x"}, "--record-size"},
    {{"--record", "a.mp4", "--record-size", "x1080"}, "--record-size"},
    {{"--record", "a.mp4", "--record-size", "+1920x1080"}, "--record-size"},
    {{"--record", "a.gif", "--record-size", "1080p"}, "a GIF is native"},
    {{"--record", "a.gif", "--record-size", "640x400"}, "a GIF is native"},
    {{"--record", "a.mp4", "--record-fps", "50"}, "--record-fps"},
    {{"--record", "a.mp4", "--record-fps", "60.0"}, "--record-fps"},
    {{"--record", "a.mp4", "--record-fps-mode", "smear"}, "--record-fps-mode"},
    {{"--record", "a.mp4", "--record-fps-mode", "blend"}, "needs --record-fps 60 or 30"},
    {{"--record", "a.mp4", "--record-preset", "youtube"}, "--record-preset"},
    {{"--record", "a.gif", "--record-preset", "upload"}, "upload makes MP4 or WebM"},
    {{"--record", "a.avi", "--record-preset", "upload"}, "upload makes MP4 or WebM"},
    {{"--quality", "52"}, "out of range"},
    {{"--quality", "-1"}, "--quality"},
    {{"--quality", "high"}, "--quality"},
    // screenshots
    {{"--screenshot-format", "jpeg"}, "--screenshot-format"},
    {{"--screenshot-format", ""}, "--screenshot-format"},
    {{"--screenshot-dir", ""}, "--screenshot-dir"},
    {{"--screenshot-at", "0"}, "out of range"},
    {{"--screenshot-at", "x"}, "--screenshot-at"},
    // the window
    {{"--aspect", "16:9"}, "--aspect"},
    {{"--scale", "0"}, "out of range"},
    {{"--scale", "17"}, "out of range"},
    {{"--scale", "2x"}, "--scale"},
    {{"--filter", "bicubic"}, "--filter"},
    {{"--renderer", "vulkan"}, "--renderer"},
    {{"--frame-log", ""}, "--frame-log"},
    {{"--vsync=1"}, "--vsync"},
    {{"--fullscreen=no"}, "--fullscreen"},
    // the player: bad values, and nothing for it in a headless run
    {{"--speed", "3"}, "--speed: '3' is not one of"},
    {{"--speed", "0.5x", "--speed", "2"}, "given more than once"},
    {{"--start-at", "0"}, "out of range"},
    {{"--start-at", "5"}, "--start-at needs the window"},
    {{"--start-at", "9007199254740993"}, "out of range (1 to 9007199254740992)"},
    {{"--speed", "1/2"}, "--speed needs the window"},
    {{"--paused"}, "--paused needs the window"},
    {{"--quiet=1"}, "--quiet"},
    // the terminal (every case also has --headless)
    {{"--terminal"}, "--headless and --terminal"},
    {{"--terminal=1"}, "--terminal"},
    {{"--terminal-mode", "ascii"}, "auto, kitty, iterm2, sixel, half, sextant, quadrant, block"},
    {{"--terminal-mode", ""}, "--terminal-mode"},
    {{"--terminal-mode", "half", "--terminal-mode", "sixel"}, "more than once"},
    {{"--terminal-colors", "24bit"}, "auto, truecolor, 256, 16"},
    {{"--terminal-colors", "--summary"}, "--terminal-colors"},
    {{"--terminal-fps", "0"}, "out of range (1 to 70)"},
    {{"--terminal-fps", "71"}, "out of range (1 to 70)"},
    {{"--terminal-fps", "12fps"}, "--terminal-fps"},
    // the screensaver (every case also has --headless)
    {{"--root"}, "--root and --headless: choose one front end"},
    {{"--window-id", "0x400007"}, "--window-id and --headless"},
    {{"--window-id", "0"}, "--window-id: not a window id: 0"},
    {{"--window-id", "0x"}, "not a window id"},
    {{"--window-id", "0x100000000"}, "not a window id"},
    {{"--window-id", "12ab"}, "not a window id"},
    {{"--window-id", "-5"}, "--window-id"},
    {{"--root", "--window-id", "5"}, "--root and --window-id: choose one"},
    {{"--show-fps"}, "--show-fps: only with --root or --window-id"},
    {{"--root=1"}, "--root"},
    // flags take no value
    {{"--headless=yes"}, "--headless"},
    {{"--headless=0"}, "--headless"},
    {{"--summary=1"}, "--summary"},
    // words that are no option
    {{"--no-such-option"}, "--no-such-option"},
    {{"-x"}, "-x"},
    {{"stray"}, "stray"},
    {{"--frames", "3", "4"}, "4"},
};

// The words of a case for the failure messages, each in single quotes so that empty words and
// spaces stay visible: {"--frames", " 5"} becomes '--frames' ' 5'.
std::string Shown(const std::vector<std::string>& args) {
  std::string text;
  // The text is empty just before the first word, so that word gets no leading space. An empty
  // word still adds its two quotes, so the words after it are separated as usual.
  for (const auto& a : args) text += (text.empty() ? "'" : " '") + a + "'";
  return text;
}

// Every row starts the program afresh in a folder of its own. The checks are EXPECT, not ASSERT,
// so a failing row does not hide the rows after it, and each check prints the row's words to tell
// which one failed.
TEST(BadInput, EachIsOneLineExitTwoAndNoFile) {
  for (const BadInput& bad : kBadInputs) {
    // A new folder for each row, so that a file left by one row cannot be counted against the
    // next.
    const std::string dir = MakeTempDir();
    // Some rows are well formed in themselves and are refused because of this word: --paused for
    // needing the window, --terminal and --root for being a second front end.
    std::vector<std::string> args = {"--headless"};
    // A valid capture folder inside the working folder, unless the case is about --capture.
    if (std::find(bad.args.begin(), bad.args.end(), "--capture") == bad.args.end()) {
      // The search above compares whole words, so the --capture-range rows get this folder too. A
      // row written in the joined form --capture=DIR would not be found and would end up with two
      // --capture options. The folder is named here but not created, so if the program made it,
      // the listing at the end would show it.
      args.insert(args.end(), {"--capture", dir + "/frames"});
    }
    // The row's words go last because some rows end in an option without its value: after
    // {"--frames"} nothing may follow, or the next word would stand where the missing value
    // belongs.
    args.insert(args.end(), bad.args.begin(), bad.args.end());
    RunSettings settings;
    // Relative names in the rows, such as flight.xyz or out/, are meant to land here, where the
    // listing at the end looks for them.
    settings.workingDir = dir;
    // Ten seconds at most: a row accepted by mistake would start a real run, often with no
    // --frames to end it.
    settings.timeoutMs = 10'000;
    const ProgramRun run = RunVorlund(args, settings);
    const std::string shown = Shown(bad.args);
    EXPECT_EQ(run.exitCode, 2) << shown << ": " << run.err;
    EXPECT_EQ(run.out, "") << shown;
    // Together with the one-line check below, this leaves room for a single message from the
    // program itself, with no usage text or second error after it.
    EXPECT_TRUE(run.err.starts_with("vorlund: ")) << shown << ": " << run.err;
    EXPECT_TRUE(IsOneLine(run.err)) << shown << ": " << run.err;
    // For {"--speed", "3"} the error must contain "--speed: '3' is not one of", so both the option
    // and the refused value are checked. On failure the whole error is printed beside the row.
    EXPECT_NE(run.err.find(bad.named), std::string::npos) << shown << ": " << run.err;
    // Checked after the run has ended: the folder must still be empty, which covers recordings,
    // logs and the capture folder alike.
    EXPECT_EQ(ListDir(dir), std::vector<std::string>{}) << shown;
  }
}

// The same words, well formed, are accepted: the table's refusals come from the
// values, not from the options.
TEST(BadInput, WellFormedValuesOfTheSameOptionsRun) {
  const std::string dir = MakeTempDir();
  RunSettings settings;
  settings.workingDir = dir;
  // The flag --headless is given twice on purpose: a repeated flag is accepted, while the table
  // expects a repeated option with a value to be refused. 1048576 is the highest --memory value
  // tried that must pass.
  const ProgramRun run =
      RunVorlund({"--headless", "--headless", "--frames", "2", "--memory", "1048576", "--keys",
                  "0:a,1:+esc", "--capture", "frames", "--summary"},
                 settings);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // The relative name "frames" is resolved against the working folder, so the result is looked for
  // under it. Exactly one entry is expected there, although --frames asks for two frames.
  EXPECT_EQ(ListDir(dir + "/frames").size(), 1u);
}

// Requests that the run can never reach may be meant for a longer run: they
// run, with a warning that names the option.
TEST(BadInput, UnreachableRequestsRunWithAWarning) {
  // Each case must exit with 0, unlike the table's 2, and print its warning and nothing else on
  // standard error.
  struct Case {
    std::vector<std::string> args;
    // The whole of standard error, final newline included, not a part of it as in the table above.
    std::string warning;
  };
  // The frame numbers are chosen against the --frames 5 that the loop adds. In "2:a 7:b 9:c
  // wait:d" the event at frame 2 can still happen, and 7 is the first that cannot, so the warning
  // names 7 and leaves out 2 and 9. The range 2:3 does lie within the run; its warning is about
  // having nothing to capture into.
  const Case cases[] = {
      {{"--screenshot-at", "9", "--screenshot-dir", "."},
       "vorlund: --screenshot-at 9 is past --frames 5: that screenshot is never taken\n"},
      // Asked twice: one warning, as one screenshot is taken.
      {{"--screenshot-at", "9", "--screenshot-at", "9", "--screenshot-dir", "."},
       "vorlund: --screenshot-at 9 is past --frames 5: that screenshot is never taken\n"},
      {{"--keys", "2:a 7:b 9:c wait:d"},
       "vorlund: --keys: the events from frame 7 on are past --frames 5: never typed\n"},
      {{"--capture-range", "7:", "--capture", "frames"},
       "vorlund: --capture-range starts at frame 7, past --frames 5: nothing is captured or "
       "recorded\n"},
      {{"--capture-range", "2:3"},
       "vorlund: --capture-range without --capture or --record: nothing is captured or "
       "recorded\n"},
  };
  for (const Case& c : cases) {
    const std::string dir = MakeTempDir();
    // The expected texts quote this 5, so the two must change together. No --capture is added
    // here, unlike in the table's test, because the case with the range 2:3 depends on its
    // absence.
    std::vector<std::string> args = {"--headless", "--frames", "5"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    RunSettings settings;
    // The cases name "." and "frames" as their folders, which keeps whatever the run writes inside
    // the temporary folder.
    settings.workingDir = dir;
    const ProgramRun run = RunVorlund(args, settings);
    EXPECT_EQ(run.exitCode, 0) << Shown(c.args) << ": " << run.err;
    // Equality, not a search: a warning printed twice, or a second one beside it, fails here. This
    // is what shows that asking for screenshot 9 twice warns once.
    EXPECT_EQ(run.err, c.warning);
  }
}

}  // namespace
