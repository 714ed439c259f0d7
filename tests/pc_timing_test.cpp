#include <gtest/gtest.h>

#include "pc/vga_timing.h"

namespace {

using namespace pc;

TEST(VgaTiming, RefreshIs359200DotsAt25175MHz) {
  const std::uint64_t first = NextRetraceStart(0);
  EXPECT_EQ(first, TimeOfDot(412 * 800));
  // 70,086 refreshes later the clock has run 70,086 * 359,200 dots.
  std::uint64_t t = first;
  for (int i = 0; i < 70'086; ++i) t = NextRetraceStart(t);
  EXPECT_EQ(DotsAt(t), 412u * 800u + 70'086ull * 359'200ull);
  // About 1000.0 s: 70.086 Hz.
  EXPECT_NEAR(static_cast<double>(t - first) / 1e9, 70'086.0 / (25'175'000.0 / 359'200.0), 1e-6);
}

TEST(VgaTiming, RetraceBitCoversLines412And413Only) {
  const std::uint64_t start = NextRetraceStart(0);
  const std::uint64_t end = TimeOfDot(414 * 800);  // first dot of line 414
  EXPECT_FALSE(InVerticalRetrace(start - 1));
  EXPECT_TRUE(InVerticalRetrace(start));
  EXPECT_TRUE(InVerticalRetrace(end - 1));
  EXPECT_FALSE(InVerticalRetrace(end));
  EXPECT_NEAR(static_cast<double>(end - start), 63'555.0, 1.0);  // about 63.6 us
  EXPECT_EQ(InputStatus1(start) & kStatusDisplayDisabled, kStatusDisplayDisabled);
  EXPECT_EQ(InputStatus1(0), 0);  // top-left dot of the picture is being shown
}

TEST(VgaTiming, NextRetraceIsStrictlyLaterAndExactForLongRuns) {
  const std::uint64_t start = NextRetraceStart(0);
  EXPECT_GT(NextRetraceStart(start), start);
  EXPECT_EQ(NextRetraceStart(start - 1), start);
  // A year of virtual time does not overflow the conversions.
  const std::uint64_t year = 365ull * 24 * 3600 * 1'000'000'000ull;
  for (const std::uint64_t t : {year, year * 100, UINT64_MAX / 2}) {
    const std::uint64_t dots = DotsAt(t);
    EXPECT_LE(TimeOfDot(dots), t);
    EXPECT_GT(TimeOfDot(dots + 1), t);
    EXPECT_TRUE(InVerticalRetrace(NextRetraceStart(t)));
  }
}

}  // namespace
