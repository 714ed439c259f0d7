// The page's player: pause holds the waits, a step lets one retrace through,
// the speed reaches the pacer, and the start frame hides the frames before it.
#include "frontend/page/page_player.h"

#include <gtest/gtest.h>

#include "frontend/core/pacer.h"

namespace host {
namespace {

TEST(PagePlayerTest, PauseHoldsUntilAStepAndTheStepEndsAtTheNextRetraceShown) {
  PagePlayer player;
  Pacer pacer;
  EXPECT_EQ(player.Idle(&pacer).kind, Request::Kind::kGoOn);
  player.SetPaused(true);
  EXPECT_EQ(player.Idle(&pacer).kind, Request::Kind::kHold);
  player.Step();
  EXPECT_TRUE(player.Stepping());
  EXPECT_EQ(player.Idle(&pacer).kind, Request::Kind::kGoOn);
  EXPECT_EQ(player.Idle(&pacer).kind, Request::Kind::kGoOn);  // until the retrace
  player.Shown();
  EXPECT_FALSE(player.Stepping());
  EXPECT_EQ(player.Idle(&pacer).kind, Request::Kind::kHold);
  player.SetPaused(false);
  EXPECT_EQ(player.Idle(&pacer).kind, Request::Kind::kGoOn);
}

TEST(PagePlayerTest, SpeedIsClampedAndSetsThePacersRate) {
  struct Case {
    std::uint32_t asked;
    std::uint32_t eighths;
    std::uint64_t hostNsFor8Ms;  // host time for 8 ms of virtual time
  };
  for (const Case& c :
       {Case{1, 1, 64'000'000}, Case{0, 1, 64'000'000}, Case{4, 4, 16'000'000},
        Case{16, 16, 4'000'000}, Case{32, 32, 2'000'000}, Case{100, 32, 2'000'000}}) {
    PagePlayer player;
    Pacer pacer;
    player.SetSpeed(c.asked);
    EXPECT_EQ(player.speed(), c.eighths) << c.asked;
    player.Idle(&pacer);
    const std::uint64_t start = pacer.Deadline(0, 1'000);
    EXPECT_EQ(pacer.Deadline(8'000'000, start) - start, c.hostNsFor8Ms) << c.asked;
  }
}

TEST(PagePlayerTest, FramesBeforeTheStartFrameAreUnseen) {
  PagePlayer player;
  EXPECT_FALSE(player.Unseen(0));
  player.SetStartFrame(1000);
  // The last presented frame: up to 998 the next one is still before 1000.
  EXPECT_TRUE(player.Unseen(0));
  EXPECT_TRUE(player.Unseen(998));
  EXPECT_FALSE(player.Unseen(999));
  EXPECT_FALSE(player.Unseen(1000));
}

}  // namespace
}  // namespace host
