/*
 * Checks the DAC without a machine around it: widening of 6-bit values, the index and data writes
 * that fill entries, and the default palette.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pc/dac.h"

namespace {

using namespace pc;

TEST(Dac, SixBitToEightBitOverAll64Values) {
  for (unsigned v = 0; v < 64; ++v) {
    EXPECT_EQ(Expand6To8(static_cast<std::uint8_t>(v)), std::lround(v * 255.0 / 63.0)) << v;
  }
  EXPECT_EQ(Expand6To8(63), 255);
  EXPECT_EQ(Expand6To8(0), 0);
}

TEST(Dac, ThreeWritesPerEntryMaskedTo6BitsAndIndexAdvances) {
  Dac dac;
  dac.WriteIndex(254);
  // FFh, 40h and 7Fh keep only their low six bits and become 63, 0 and 63.
  for (const std::uint8_t v : {1, 2, 3, 0xFF, 0x40, 0x7F, 9, 8, 7}) dac.WriteData(v);
  EXPECT_EQ(dac.entries[254], (Rgb6{1, 2, 3}));
  EXPECT_EQ(dac.entries[255], (Rgb6{63, 0, 63}));
  EXPECT_EQ(dac.entries[0], (Rgb6{9, 8, 7}));  // the index wraps after 255
  EXPECT_EQ(dac.writeIndex, 1);
  // A new index restarts at red, even in the middle of an entry.
  dac.WriteData(5);
  // The 5 was the red of entry 1; without the restart, 11 would be taken as a green.
  dac.WriteIndex(10);
  dac.WriteData(11);
  dac.WriteData(12);
  dac.WriteData(13);
  EXPECT_EQ(dac.entries[10], (Rgb6{11, 12, 13}));
}

TEST(Dac, DefaultPaletteHasEgaColoursAndGreys) {
  const auto& p = DefaultPalette();
  EXPECT_EQ(p[0], (Rgb6{0, 0, 0}));
  EXPECT_EQ(p[1], (Rgb6{0, 0, 42}));
  // Green is half of red here, unlike an even mix of the two.
  EXPECT_EQ(p[6], (Rgb6{42, 21, 0}));
  EXPECT_EQ(p[15], (Rgb6{63, 63, 63}));
  EXPECT_EQ(p[31], (Rgb6{63, 63, 63}));
  for (const auto& entry : p) {
    for (const auto c : entry) EXPECT_LE(c, 63);
  }
}

}  // namespace
