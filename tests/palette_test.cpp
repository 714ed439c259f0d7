/*
 * Checks SetPaletteRamp, which fills a range of DAC entries with colours running from one to
 * another. The fixture boots the global machine on a fake host and attaches a trace, so each test
 * can look at a ramp twice: Entries gives the writes in their order, and Entry gives what the DAC
 * holds afterwards. The two differ where ramps overlap, as a later write replaces an earlier one.
 */
#include "vga/palette.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/machine.h"
#include "tests/support/fake_host.h"

namespace {

using pc::Rgb6;

// Records every port write of a ramp, and the DAC that results.
class PaletteTest : public ::testing::Test {
 protected:
  // The trace is attached after the boot, so it begins with the test's own writes.
  void SetUp() override {
    pc::Boot(host, pc::BootConfig{});
    pc::machine.portTrace = &trace;
  }
  // The machine is global and outlives the fixture, so its pointer to the trace must be cleared
  // before the vector goes.
  void TearDown() override { pc::machine.portTrace = nullptr; }
  // The entries the trace wrote, in order, each checked to be four writes:
  // the index to 3C8h, then red, green and blue to 3C9h.
  std::vector<std::pair<int, Rgb6>> Entries() const {
    std::vector<std::pair<int, Rgb6>> entries;
    EXPECT_EQ(trace.size() % 4, 0u);
    // An incomplete group at the end is left out rather than read past the end; the size check
    // above still reports it.
    for (std::size_t i = 0; i + 3 < trace.size(); i += 4) {
      EXPECT_EQ(trace[i].port, 0x3C8);
      for (std::size_t c = 1; c < 4; ++c) EXPECT_EQ(trace[i + c].port, 0x3C9);
      entries.push_back(
          {trace[i].value, Rgb6{trace[i + 1].value, trace[i + 2].value, trace[i + 3].value}});
    }
    return entries;
  }
  const Rgb6& Entry(int i) const { return pc::machine.dac.entries[static_cast<std::size_t>(i)]; }
  FakeHost host;
  std::vector<pc::PortWrite> trace;
};

// The three ramps share their end entries, 16 and 32, and run in rising order, so the start colour
// of the later ramp is the one that stays.
TEST_F(PaletteTest, TerrainRampsGiveTheirTable) {
  SetPaletteRamp(0, 0, 0, 5, 5, 5, 0, 16);
  SetPaletteRamp(5, 5, 5, 23, 23, 13, 16, 32);
  SetPaletteRamp(23, 23, 13, 63, 63, 63, 32, 64);
  // Both ends are included: 0 to 16 is 17 entries, 16 to 32 another 17 and 32 to 64 is 33, each
  // taking four port writes.
  EXPECT_EQ(trace.size(), (17u + 17u + 33u) * 4u);
  // The values agree with start + k * s / 256, where s is (difference + 1) * 256 / entries, both
  // divisions rounding down. In the first ramp s = 6 * 256 / 17 = 90, so entry 2 is 180 / 256 = 0
  // and entry 3 is 270 / 256 = 1.
  const int redGreen[64] = {0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5,
                            5,  6,  7,  8,  9,  10, 11, 12, 13, 15, 16, 17, 18, 19, 20, 21,
                            23, 24, 25, 26, 27, 29, 30, 31, 32, 34, 35, 36, 37, 39, 40, 41,
                            42, 44, 45, 46, 47, 49, 50, 51, 52, 54, 55, 56, 57, 59, 60, 61};
  const int blue[64] = {0,  0,  0,  1,  1,  1,  2,  2,  2,  3,  3,  3,  4,  4,  4,  5,
                        5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12,
                        13, 14, 16, 17, 19, 20, 22, 23, 25, 26, 28, 29, 31, 33, 34, 36,
                        37, 39, 40, 42, 43, 45, 46, 48, 50, 51, 53, 54, 56, 57, 59, 60};
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(Entry(i),
              (Rgb6{static_cast<std::uint8_t>(redGreen[i]), static_cast<std::uint8_t>(redGreen[i]),
                    static_cast<std::uint8_t>(blue[i])}))
        << i;
  }
  // Red has s = 41 * 256 / 33 = 318 here, and 32 * 318 / 256 = 39, so the last entry is 23 + 39 =
  // 62.
  EXPECT_EQ(Entry(64), (Rgb6{62, 62, 62}));  // terrain 3 stops short of white
  // Entry 32 was written twice; terrain 2's (22, 22, 13) was overwritten.
  const auto entries = Entries();
  // Positions 0 to 16 belong to the first ramp and 17 to 33 to the second, so 33 is the second
  // ramp's last write and 34 the third's first.
  EXPECT_EQ(entries[33], (std::pair<int, Rgb6>{32, Rgb6{22, 22, 13}}));
  EXPECT_EQ(entries[34], (std::pair<int, Rgb6>{32, Rgb6{23, 23, 13}}));
  EXPECT_EQ(Entry(31), (Rgb6{21, 21, 12}));
}

TEST_F(PaletteTest, LogoRampAtLevels0_1And63) {
  for (const int level : {0, 1, 63}) {
    // Entries reads the trace from its start, so the writes of the level before have to go first.
    trace.clear();
    const auto l = static_cast<std::uint8_t>(level);
    SetPaletteRamp(0, 0, 0, l, l, l, 64, 128);
    const auto entries = Entries();
    ASSERT_EQ(entries.size(), 65u);
    // The step in 256ths. Level 0 gives 3, and 64 * 3 / 256 is still 0, so the ramp stays black;
    // level 1 gives 7 and turns to 1 at k = 37; level 63 gives 252 and reaches 64 * 252 / 256 = 63
    // exactly.
    const int s = (level + 1) * 256 / 65;
    for (int k = 0; k <= 64; ++k) {
      const auto grey = static_cast<std::uint8_t>(k * s / 256);
      EXPECT_EQ(entries[k], (std::pair<int, Rgb6>{64 + k, Rgb6{grey, grey, grey}}))
          << level << " " << k;
    }
    EXPECT_EQ(Entry(64), (Rgb6{0, 0, 0}));
    EXPECT_EQ(Entry(128), (Rgb6{l, l, l}));
  }
  // The DAC still holds the ramp of level 63, the last one played: 63 * 252 / 256 = 62.
  EXPECT_EQ(Entry(127), (Rgb6{62, 62, 62}));
}

TEST_F(PaletteTest, EdgeRanges) {
  struct Case {
    const char* name;
    std::uint8_t r1, g1, b1, r2, g2, b2, first, last;
    std::vector<std::pair<int, Rgb6>> expected;  // the entries written, in order
  };
  // The last case ends at 255, the highest value of the 8-bit arguments, where a counter of the
  // same width would wrap to 0 and never pass the end.
  const Case cases[] = {
      {"first = last writes the start colour", 9, 8, 7, 40, 40, 40, 200, 200, {{200, {9, 8, 7}}}},
      {"first > last writes nothing", 1, 1, 1, 2, 2, 2, 11, 10, {}},
      {"first > last by far writes nothing", 1, 1, 1, 2, 2, 2, 255, 0, {}},
      {"equal colours fill the range",
       7,
       7,
       7,
       7,
       7,
       7,
       250,
       255,
       {{250, {7, 7, 7}},
        {251, {7, 7, 7}},
        {252, {7, 7, 7}},
        {253, {7, 7, 7}},
        {254, {7, 7, 7}},
        {255, {7, 7, 7}}}},
  };
  for (const Case& c : cases) {
    trace.clear();
    SetPaletteRamp(c.r1, c.g1, c.b1, c.r2, c.g2, c.b2, c.first, c.last);
    EXPECT_EQ(Entries(), c.expected) << c.name;
  }
}

// The end agrees with the step of the rising ramps: (-63 + 1) * 256 / 64 = -248, and 63 * -248 /
// 256 is -61.03, which gives 63 - 62 = 1 when rounded down. Rounding towards zero would give 2.
TEST_F(PaletteTest, DescendingRampStopsShortAtOne) {
  SetPaletteRamp(63, 63, 63, 0, 0, 0, 0, 63);
  const auto entries = Entries();
  ASSERT_EQ(entries.size(), 64u);
  EXPECT_EQ(entries.front().second, (Rgb6{63, 63, 63}));
  EXPECT_EQ(entries.back(), (std::pair<int, Rgb6>{63, Rgb6{1, 1, 1}}));
  // Neighbours may be equal, but red must not rise anywhere along the ramp.
  for (std::size_t i = 1; i < entries.size(); ++i) {
    ASSERT_LE(entries[i].second[0], entries[i - 1].second[0]);
  }
}

}  // namespace
