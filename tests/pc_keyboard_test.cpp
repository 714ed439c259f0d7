#include <gtest/gtest.h>

#include "pc/keyboard.h"

namespace {

using namespace pc;

TEST(Keyboard, PortShowsLastByteOfPressReleaseAndRepeat) {
  Keyboard kb;
  PressKey(kb, 0x01);
  EXPECT_EQ(kb.latch, 0x01);
  PressKey(kb, 0x01);  // typematic repeat: the make code again
  EXPECT_EQ(kb.latch, 0x01);
  ReleaseKey(kb, 0x01);
  EXPECT_EQ(kb.latch, 0x81);
  PressKey(kb, 0x48, true);  // up arrow: E0 48
  EXPECT_EQ(kb.latch, 0x48);
  EXPECT_EQ(kb.Count(), 3u);  // two Esc keystrokes and the arrow
}

TEST(Keyboard, KeystrokesOfCommonKeys) {
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::uint16_t keystroke;
  };
  const Case cases[] = {
      {{0x01}, 0x011B},                    // Esc
      {{0x1E}, 0x1E61},                    // a
      {{0x2A, 0x1E, 0xAA}, 0x1E41},        // Shift+a
      {{0x02}, 0x0231},                    // 1
      {{0x1C}, 0x1C0D},                    // Enter
      {{0x39}, 0x3920},                    // Space
      {{0x0E}, 0x0E08},                    // Backspace
      {{0x0F}, 0x0F09},                    // Tab
      {{0x3B}, 0x3B00},                    // F1
      {{0x58}, 0x8600},                    // F12
      {{0xE0, 0x4B}, 0x4B00},              // left arrow
      {{0x1D, 0x2E, 0xAE, 0x9D}, 0x2E03},  // Ctrl+C
  };
  for (const Case& c : cases) {
    Keyboard kb;
    for (const auto b : c.bytes) kb.Deliver(b);
    ASSERT_EQ(kb.Count(), 1u) << std::hex << c.keystroke;
    EXPECT_EQ(*kb.Take(), c.keystroke);
  }
}

TEST(Keyboard, RingHoldsFifteenAndDropsTheRest) {
  Keyboard kb;
  for (int i = 0; i < 17; ++i) PressKey(kb, static_cast<std::uint8_t>(0x10 + i % 10));
  EXPECT_EQ(kb.Count(), 15u);
  EXPECT_EQ(kb.dropped, 2u);
  // Oldest first.
  EXPECT_EQ(*kb.Take(), 0x1071);  // q
  EXPECT_EQ(*kb.Take(), 0x1177);  // w
  EXPECT_EQ(kb.Count(), 13u);
  while (kb.Take()) {
  }
  EXPECT_TRUE(kb.Empty());
  EXPECT_FALSE(kb.Take().has_value());
}

TEST(Keyboard, CtrlCAndCtrlBreakRaiseTheBreak) {
  Keyboard kb;
  for (const std::uint8_t b : {0x1D, 0x2E, 0xAE, 0x9D}) kb.Deliver(b);
  EXPECT_TRUE(kb.breakRaised);

  Keyboard other;
  PressKey(other, 0x1E);
  PressKey(other, 0x1F);
  // Ctrl+Break empties the ring and leaves only 0000h.
  for (const std::uint8_t b : {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}) other.Deliver(b);
  EXPECT_TRUE(other.breakRaised);
  ASSERT_EQ(other.Count(), 1u);
  EXPECT_EQ(*other.Take(), 0x0000);
  // Without Ctrl, E0 46 is no break.
  Keyboard plain;
  plain.Deliver(0xE0);
  plain.Deliver(0x46);
  EXPECT_FALSE(plain.breakRaised);
}

}  // namespace
