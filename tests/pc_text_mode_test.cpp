#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/program.h"
#include "pc/machine.h"
#include "pc/text_mode.h"
#include "terrain/random.h"
#include "tests/support/fake_host.h"

namespace {

using namespace pc;

// Row `row` of the text page as characters, trailing spaces dropped.
std::string Row(std::uint32_t row) {
  std::string text;
  for (std::uint32_t x = 0; x < kTextColumns; ++x) {
    text += static_cast<char>(machine.video.text.cells[row * kTextColumns + x] & 0xFFu);
  }
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The page's rows down to the last one that is not blank.
std::vector<std::string> Rows() {
  std::vector<std::string> rows;
  for (std::uint32_t y = 0; y < kTextRows; ++y) rows.push_back(Row(y));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

void SetMode(std::uint16_t ax) {
  Registers regs;
  regs.ax = ax;
  Interrupt(0x10, regs);
}

// Write to a DOS handle, as the program writes its credit line.
Registers WriteHandle(std::uint16_t handle, const std::string& text) {
  Registers regs;
  regs.ax = 0x4000;
  regs.bx = handle;
  regs.cx = static_cast<std::uint16_t>(text.size());
  regs.data = text.data();
  Interrupt(0x21, regs);
  return regs;
}

// Direct console output (function 06h), one character at a time.
void ConsoleOut(const std::string& text) {
  for (const char c : text) {
    Registers regs;
    regs.ax = 0x0600;
    regs.dx = static_cast<std::uint8_t>(c);
    Interrupt(0x21, regs);
  }
}

// "L7" and so on (built so that GCC 12 sees no overlapping copy in it).
std::string Label(int i) {
  std::string label = std::to_string(i);
  label.insert(label.begin(), 'L');
  return label;
}

std::string Lines(int first, int count) {
  std::string text;
  for (int i = first; i < first + count; ++i) text.append(Label(i)).append("\r\n");
  return text;
}

class TextModeTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(host, BootConfig{}); }
  FakeHost host;
};

TEST_F(TextModeTest, ConsoleWritesFollowTheTeletype) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> rows;
    TextCursor cursor;
  };
  const std::string x80(80, 'x');
  std::vector<std::string> scrolled;
  for (int i = 1; i < 25; ++i) scrolled.push_back(Label(i));
  std::vector<std::string> scrolledByWrap;
  for (int i = 1; i < 24; ++i) scrolledByWrap.push_back(Label(i));
  scrolledByWrap.push_back(x80);
  const Case cases[] = {
      {"a line and its end",
       "Coded by Pilvo / Vorlund 1997\r\n",
       {"Coded by Pilvo / Vorlund 1997"},
       {0, 1}},
      {"CR returns, LF goes down in the same column", "ab\rc\nd", {"cb", " d"}, {2, 1}},
      {"BS moves back without erasing, not past column 0", "abc\b\bX\b\b\b\bY", {"YXc"}, {1, 0}},
      {"BEL shows nothing", "a\ab", {"ab"}, {2, 0}},
      {"TAB goes to the next multiple of 8", "a\tb\t\tc", {"a       b               c"}, {25, 0}},
      {"80 characters wrap at once", x80, {x80}, {0, 1}},
      {"the 81st goes to the next row", x80 + "y", {x80, "y"}, {1, 1}},
      {"a line feed on row 24 scrolls", Lines(0, 25), scrolled, {0, 24}},
      {"a full row 24 scrolls", Lines(0, 24) + x80, scrolledByWrap, {0, 24}},
  };
  for (const Case& c : cases) {
    SetMode(0x0003);
    EXPECT_FALSE(WriteHandle(1, c.text).carry) << c.name;
    EXPECT_EQ(Rows(), c.rows) << c.name;
    EXPECT_EQ(machine.video.text.cursor, c.cursor) << c.name;
    // Function 06h draws the same, and both reach standard output byte for byte.
    const std::vector<std::string> rows = Rows();
    host.out.clear();
    SetMode(0x0003);
    ConsoleOut(c.text);
    EXPECT_EQ(Rows(), rows) << c.name;
    EXPECT_EQ(machine.video.text.cursor, c.cursor) << c.name;
    EXPECT_EQ(host.out, c.text) << c.name;
  }
}

TEST_F(TextModeTest, ModeSetClearsThePageAndHomesTheCursor) {
  auto& text = machine.video.text;
  const auto fill = [&] {
    text.cells.fill(0x4E41);  // yellow 'A' on red
    text.cursor = {40, 12};
  };
  fill();
  SetMode(0x0003);
  for (const std::uint16_t cell : text.cells) ASSERT_EQ(cell, 0x0720);
  EXPECT_EQ(text.cursor, (TextCursor{0, 0}));
  // Mode 13h, and mode 03h with bit 7, keep the page; the cursor goes home.
  for (const std::uint16_t ax : {0x0013, 0x0083}) {
    fill();
    SetMode(ax);
    for (const std::uint16_t cell : text.cells) ASSERT_EQ(cell, 0x4E41) << ax;
    EXPECT_EQ(text.cursor, (TextCursor{0, 0})) << ax;
  }
}

TEST_F(TextModeTest, WritesKeepTheAttributeAndScrollInTheOneUnderTheCursor) {
  auto& text = machine.video.text;
  SetMode(0x0003);
  text.cells.fill(0x1F20);  // white on blue
  const std::uint64_t before = text.version;
  WriteHandle(1, "hi");
  EXPECT_EQ(text.cells[0], 0x1F68);
  EXPECT_GT(text.version, before);
  text.cursor = {0, 24};
  WriteHandle(1, "\n");
  EXPECT_EQ(text.cells[24 * kTextColumns], 0x1F20);
  EXPECT_EQ(text.cells[0], 0x1F20);  // "hi" scrolled off the top
}

TEST_F(TextModeTest, AFailedWriteOfStandardOutputLeavesThePage) {
  SetMode(0x0003);
  host.outputErrno = ENOSPC;
  EXPECT_TRUE(WriteHandle(1, "lost\r\n").carry);
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(machine.video.text.cursor, (TextCursor{0, 0}));
  host.outputErrno = 0;
  EXPECT_FALSE(WriteHandle(2, "err\r\n").carry);  // standard error is the console too
  EXPECT_EQ(Rows(), std::vector<std::string>{"err"});
}

// The whole program, Esc pressed before the first frame, or too little memory.
TEST_F(TextModeTest, TheProgramLeavesItsLastWordsOnTheTextPage) {
  struct Case {
    std::uint64_t freeMemory;
    int exitCode;
    std::string line;
  };
  for (const Case& c : {Case{kDefaultFreeMemory, 0, "Coded by Pilvo / Vorlund 1997"},
                        Case{1000, 203, "Runtime error 203 at "}}) {
    Boot(host, BootConfig{c.freeMemory});
    host.out.clear();
    randomSeed = 0;
    cameraAngle = 0.0;
    PressKey(machine.keyboard, kScanEsc);
    int exitCode = -1;
    try {
      ProgramMain();
    } catch (const PoweredOff& off) {
      exitCode = off.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode);
    EXPECT_EQ(machine.video.mode, kModeText);
    EXPECT_EQ(Row(0).substr(0, c.line.size()), c.line);
    EXPECT_EQ(host.out.substr(0, host.out.size() - 2), Row(0));
    EXPECT_EQ(machine.video.text.cursor, (TextCursor{0, 1}));
  }
}

}  // namespace
