// The player in the real-time host every front end is (realtime_host.h), on
// a clock of the test's: instead of sleeping, the clock jumps to the next
// deadline (or the next thing the "user" does). Every picture the host would
// show is recorded with its host time, so pause, step, speed, restart and the
// start at a frame are checked by when which frame appears, and the frames
// themselves against a plain headless run.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontend/app/frame_limit_part.h"
#include "frontend/app/headless.h"
#include "frontend/app/run.h"
#include "frontend/base/digest.h"
#include "frontend/keys/keymap.h"
#include "frontend/player/frame_cache.h"
#include "frontend/player/player.h"
#include "frontend/player/realtime_host.h"
#include "pc/keyboard.h"
#include "pc/machine.h"
#include "pc/vga_timing.h"

namespace {

using host::player::Player;
using host::player::PlayerSettings;

constexpr std::uint64_t kMs = 1'000'000;
// One refresh of the VGA: 359,200 dots of 40,000/1,007 ns.
constexpr double kRefreshNs = 359'200.0 * 40'000.0 / 1'007.0;
constexpr std::uint64_t kStartNs = 1'000 * kMs;  // the host clock at boot

std::uint32_t DigestOf(const pc::Screen& screen) {
  return host::Fnv1a32(screen.pixels.data(), screen.pixels.size());
}

struct Shown {
  std::uint64_t atNs;  // host time
  std::uint64_t frame;
  std::uint32_t digest;
};

// What the user does at a host time.
struct Action {
  std::uint64_t atNs;
  std::function<void(Player&)> act;
};

class ClockedHost : public host::player::RealTimeHost {
 public:
  ClockedHost(const PlayerSettings& settings, std::uint64_t frames, std::vector<Action> actions)
      : RealTimeHost(settings, host::player::FrameCache::Compare::kVersions),
        limit_(frames),
        actions_(std::move(actions)) {
    Add(limit_);
  }

  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override {
    out.append(reinterpret_cast<const char*>(data), size);
    return 0;
  }

  [[noreturn]] void PowerOff(int exitCode) override {
    offAtNs = nowNs_;
    RealTimeHost::PowerOff(exitCode);
  }

  std::vector<std::uint16_t> Keystrokes() const { return keyboard()->PendingKeystrokes(); }

  Player& player = RealTimeHost::player();
  std::vector<Shown> shows;
  std::string out;
  std::uint64_t offAtNs = 0;  // host time of the end

 private:
  std::uint64_t Now() const override { return nowNs_; }
  // The user's actions come at every pass, and during the fast-forward too,
  // with no time passing.
  void Look() override { Act(); }
  void LookUnseen() override { Act(); }
  void Sleep(std::uint64_t untilNs) override {
    nowNs_ = next_ < actions_.size() ? std::min(untilNs, actions_[next_].atNs) : untilNs;
  }
  // Held: the clock runs on to the user's next action.
  void WaitHeld(std::uint64_t /*untilNs*/) override {
    if (next_ == actions_.size()) {
      ADD_FAILURE() << "held with nothing left to do";
      End(99);
    }
    nowNs_ = std::max(nowNs_, actions_[next_].atNs);
    Act();
  }
  void ShowPicture(host::player::FrameChange /*change*/) override {
    shows.push_back({nowNs_, frame(), DigestOf(*screen())});
  }

  void Act() {
    while (next_ < actions_.size() && actions_[next_].atNs <= nowNs_) actions_[next_++].act(player);
  }

  host::FrameLimitPart limit_;
  std::vector<Action> actions_;
  std::size_t next_ = 0;
  std::uint64_t nowNs_ = kStartNs;
};

// The digest of every frame of a plain headless run, by frame number.
class DigestPart : public host::Part {
 public:
  host::Result<host::Request> Presented(std::uint64_t frame, const pc::Screen& screen) override {
    digests[frame] = DigestOf(screen);
    return {};
  }
  std::map<std::uint64_t, std::uint32_t> digests;
};

const std::map<std::uint64_t, std::uint32_t>& Reference() {
  static const std::map<std::uint64_t, std::uint32_t> digests = [] {
    host::Options options;
    options.headless = true;
    options.frames = 200;
    host::HeadlessHost headless(options);
    DigestPart part;
    headless.Add(part);
    testing::internal::CaptureStdout();
    host::RunProgram(headless, pc::BootConfig{});
    testing::internal::GetCapturedStdout();
    return part.digests;
  }();
  return digests;
}

// The shows after `fromNs` (host time), and their frames.
std::vector<Shown> After(const std::vector<Shown>& shows, std::uint64_t fromNs) {
  std::vector<Shown> later;
  for (const Shown& shown : shows) {
    if (shown.atNs >= fromNs) later.push_back(shown);
  }
  return later;
}

// The mean time between shows from `first` to `last` (indices).
double Period(const std::vector<Shown>& shows, std::size_t first, std::size_t last) {
  return static_cast<double>(shows[last].atNs - shows[first].atNs) /
         static_cast<double>(last - first);
}

// Every shown frame is the frame of that number in a plain run.
void ExpectFramesAsHeadless(const std::vector<Shown>& shows) {
  const auto& reference = Reference();
  for (const Shown& shown : shows) {
    if (shown.frame == 0) continue;  // the cleared screen before frame 1
    ASSERT_TRUE(reference.contains(shown.frame)) << shown.frame;
    EXPECT_EQ(shown.digest, reference.at(shown.frame)) << "frame " << shown.frame;
  }
}

TEST(Player, EverySpeedPresentsAtItsFractionOfTheRefreshRate) {
  for (std::size_t speed = 0; speed < host::player::kSpeeds.size(); ++speed) {
    ClockedHost run({false, speed, 1}, 40, {});
    EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
    ASSERT_GE(run.shows.size(), 35u);
    const double expected =
        kRefreshNs * host::player::kSpeeds[speed].hostNs / host::player::kSpeeds[speed].virtualNs;
    EXPECT_NEAR(Period(run.shows, 5, 35), expected, 1.0) << host::player::kSpeeds[speed].name;
    ExpectFramesAsHeadless(run.shows);
  }
  // 1/2x: 35.043 Hz.
  EXPECT_NEAR(1e9 / (kRefreshNs * 2), 35.043, 0.001);
}

TEST(Player, SpeedKeysChangeTheRateFromTheNextRefresh) {
  const std::uint64_t change = kStartNs + 300 * kMs;
  ClockedHost run({false, host::player::kRealTime, 1}, 80,
                  {{change, [](Player& p) { p.Slower(); }}});
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  EXPECT_EQ(run.player.State().note, "Speed 1/2x");
  const std::vector<Shown> before = run.shows;
  const std::vector<Shown> after = After(run.shows, change + 50 * kMs);
  ASSERT_GE(after.size(), 20u);
  EXPECT_NEAR(Period(before, 2, 15), kRefreshNs, 1.0);
  EXPECT_NEAR(Period(after, 0, 19), 2 * kRefreshNs, 1.0);
  ExpectFramesAsHeadless(run.shows);
}

TEST(Player, PauseHoldsTheFrameStepsShowOneRefreshEachAndResumeGoesOn) {
  const std::uint64_t pause = kStartNs + 200 * kMs;
  const std::uint64_t step1 = pause + 1'000 * kMs;
  const std::uint64_t step2 = step1 + 1'000 * kMs;
  const std::uint64_t resume = step2 + 1'000 * kMs;
  ClockedHost run({false, host::player::kRealTime, 1}, 60,
                  {{pause, [](Player& p) { p.TogglePause(); }},
                   {step1, [](Player& p) { p.Step(); }},
                   {step2, [](Player& p) { p.Step(); }},
                   {resume, [](Player& p) { p.TogglePause(); }}});
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  ExpectFramesAsHeadless(run.shows);
  // Paused: nothing until the first step, one refresh for each step.
  const std::vector<Shown> paused = After(run.shows, pause + 20 * kMs);
  ASSERT_GE(paused.size(), 3u);
  EXPECT_GE(paused[0].atNs, step1);
  EXPECT_LT(paused[0].atNs, step1 + 15 * kMs);
  EXPECT_GE(paused[1].atNs, step2);
  EXPECT_LT(paused[1].atNs, step2 + 15 * kMs);
  EXPECT_GE(paused[2].atNs, resume);
  // No frame is lost or skipped: the PC never ran while held.
  const Shown last = run.shows[run.shows.size() - paused.size() - 1];
  EXPECT_EQ(paused[0].frame, last.frame + 1);
  EXPECT_EQ(paused[1].frame, last.frame + 2);
  EXPECT_EQ(paused[2].frame, last.frame + 3);
  // Resumed, at the real-time rate again.
  EXPECT_NEAR(Period(paused, 3, 15), kRefreshNs, 1.0);
  // Frame 60 is the last presented; the flight ends before a retrace shows it.
  EXPECT_EQ(run.shows.back().frame, 59u);
}

TEST(Player, StartsPausedOnTheFirstFrameWhenAsked) {
  const std::uint64_t resume = kStartNs + 5'000 * kMs;
  ClockedHost run({true, host::player::kRealTime, 1}, 10,
                  {{resume, [](Player& p) { p.TogglePause(); }}});
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  const std::vector<Shown> first = After(run.shows, 0);
  std::size_t i = 0;
  while (i < first.size() && first[i].frame < 1) ++i;
  ASSERT_LT(i + 1, first.size());
  EXPECT_EQ(first[i].frame, 1u);
  EXPECT_LT(first[i].atNs, kStartNs + 100 * kMs);
  EXPECT_EQ(first[i + 1].frame, 2u);
  EXPECT_GE(first[i + 1].atNs, resume);
}

TEST(Player, StartAtShowsFrameNFirstWithoutWaitingForTheFramesBefore) {
  ClockedHost run({false, host::player::kRealTime, 150}, 170, {});
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  ASSERT_FALSE(run.shows.empty());
  EXPECT_EQ(run.shows.front().frame, 150u);
  EXPECT_EQ(run.shows.front().atNs, kStartNs);  // 149 frames and no time
  EXPECT_NEAR(Period(run.shows, 0, 15), kRefreshNs, 1.0);
  ExpectFramesAsHeadless(run.shows);
}

// A pause pressed during the fast-forward holds it until the resume; one
// asked for from the start (--paused) takes hold at the start frame.
TEST(Player, APauseDuringTheFastForwardHoldsIt) {
  const std::uint64_t resume = kStartNs + 2'000 * kMs;
  for (const bool fromStart : {false, true}) {
    SCOPED_TRACE(fromStart ? "--paused" : "paused during the fast-forward");
    std::vector<Action> actions;
    if (!fromStart) actions.push_back({kStartNs, [](Player& p) { p.TogglePause(); }});
    actions.push_back({resume, [](Player& p) { p.TogglePause(); }});
    ClockedHost run({fromStart, host::player::kRealTime, 150}, 170, std::move(actions));
    EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
    ASSERT_GE(run.shows.size(), 2u);
    EXPECT_EQ(run.shows[0].frame, 150u);
    EXPECT_EQ(run.shows[1].frame, 151u);
    if (fromStart) {
      EXPECT_EQ(run.shows[0].atNs, kStartNs);
      EXPECT_GE(run.shows[1].atNs, resume);
    } else {
      EXPECT_GE(run.shows[0].atNs, resume);
    }
    ExpectFramesAsHeadless(run.shows);
  }
}

TEST(Player, KeysTypedWhilePausedArriveInOrderAfterIt) {
  const std::uint64_t pause = kStartNs + 200 * kMs;
  const std::uint64_t resume = pause + 2'000 * kMs;
  const host::keys::KeyCode a = *host::keys::KeyByName("a");
  const host::keys::KeyCode esc = *host::keys::KeyByName("esc");
  ClockedHost run({false, host::player::kRealTime, 1}, 500,
                  {{pause, [](Player& p) { p.TogglePause(); }},
                   {pause + 500 * kMs,
                    [&](Player& p) {
                      p.Key(a, true);
                      p.Key(a, true);  // a typematic repeat
                      p.Key(a, false);
                      p.Key(esc, true);
                      p.Key(esc, false);
                    }},
                   {resume, [](Player& p) { p.TogglePause(); }}});
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  EXPECT_EQ(run.out, "Coded by Pilvo / Vorlund 1997\r\n");  // Esc ended the flight
  const std::vector<Shown> after = After(run.shows, pause + 20 * kMs);
  ASSERT_FALSE(after.empty());
  EXPECT_GE(after.front().atNs, resume);  // nothing reached the PC while paused
  // The PC had presented the frame after the one shown when it was held.
  // "a" had a frame of its own, then Esc ended the flight; the BIOS took "a"
  // as the keystroke it waits for at the end and Esc is left.
  const std::uint64_t paused = run.shows[run.shows.size() - after.size() - 1].frame;
  EXPECT_EQ(run.frame(), paused + 3);
  EXPECT_EQ(run.Keystrokes(), (std::vector<std::uint16_t>{0x011B}));
}

// A flood of keys, then Esc, in every state the player can be in and at the
// slowest and the real-time speed: at most 15 keystrokes wait, the rest are
// dropped with one note, and Esc ends the flight within half a second of
// host time (of the resume, when paused; at once, when fast-forwarding).
TEST(Player, AFloodOfKeysNeverHoldsBackEsc) {
  enum class State { kRunning, kPaused, kFastForward };
  struct Case {
    const char* name;
    State state;
    std::size_t speed;
  };
  const Case cases[] = {
      {"running 1x", State::kRunning, host::player::kRealTime},
      {"running 1/8x", State::kRunning, 0},
      {"paused 1x", State::kPaused, host::player::kRealTime},
      {"paused 1/8x", State::kPaused, 0},
      {"fast-forward", State::kFastForward, host::player::kRealTime},
  };
  const host::keys::KeyCode a = *host::keys::KeyByName("a");
  const host::keys::KeyCode b = *host::keys::KeyByName("b");
  const host::keys::KeyCode shift = *host::keys::KeyByName("shift");
  const host::keys::KeyCode ctrl = *host::keys::KeyByName("ctrl");
  const host::keys::KeyCode c = *host::keys::KeyByName("c");
  const host::keys::KeyCode esc = *host::keys::KeyByName("esc");
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const std::uint64_t flood = kStartNs + (test.state == State::kFastForward ? 0 : 300 * kMs);
    const std::uint64_t resume = flood + 1'000 * kMs;
    std::vector<Action> actions;
    if (test.state == State::kPaused)
      actions.push_back({flood - kMs, [](Player& p) { p.TogglePause(); }});
    actions.push_back({flood, [&](Player& p) {
                         // 100,000 keystrokes as a paste types them: letters, capitals
                         // (Shift around them), and Ctrl+C among them.
                         for (int i = 0; i < 50'000; ++i) {
                           p.Key(a, true);
                           p.Key(a, false);
                           p.Key(shift, true);
                           p.Key(b, true);
                           p.Key(b, false);
                           p.Key(shift, false);
                           if (i == 25'000) {
                             p.Key(ctrl, true);
                             p.Key(c, true);
                             p.Key(c, false);
                             p.Key(ctrl, false);
                           }
                         }
                         p.Key(esc, true);
                         p.Key(esc, false);
                       }});
    if (test.state == State::kPaused)
      actions.push_back({resume, [](Player& p) { p.TogglePause(); }});
    const std::uint64_t startAt = test.state == State::kFastForward ? 100'000 : 1;
    ClockedHost run({false, test.speed, startAt}, startAt + 1'000, std::move(actions));
    const int exitCode = host::RunProgram(run, pc::BootConfig{});
    // Ctrl+C among the flood reached the PC, and Esc ended the flight.
    EXPECT_EQ(exitCode, 255) << run.out;
    const std::uint64_t from = test.state == State::kPaused ? resume : flood;
    EXPECT_LT(run.offAtNs - from, 500 * kMs);
    EXPECT_LE(run.Keystrokes().size(), host::keys::KeyFlood::kMaxPending);
    if (test.state == State::kFastForward) {
      EXPECT_TRUE(run.shows.empty());  // ended before the start frame showed
      EXPECT_LT(run.frame(), 100u);
    }
    if (test.state == State::kRunning) {
      EXPECT_EQ(run.player.State().note, Player::kKeysDropped);
    }
  }
}

TEST(Player, ARestartRunsTheFlightAgainFrameForFrame) {
  const std::uint64_t restart = kStartNs + 300 * kMs;  // some 20 frames in
  ClockedHost run({false, host::player::kRealTime, 1}, 30,
                  {{restart, [](Player& p) { p.Restart(); }}});
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  std::uint64_t boots = 0;
  std::uint64_t before = 0;
  for (std::size_t i = 1; i < run.shows.size(); ++i) {
    if (run.shows[i].frame < run.shows[i - 1].frame) {
      ++boots;
      before = run.shows[i - 1].frame;
    }
  }
  EXPECT_EQ(boots, 1u);
  EXPECT_GE(before, 15u);
  EXPECT_LT(before, 30u);  // the restart came before --frames ended the first boot
  EXPECT_EQ(run.frame(), 30u);
  ExpectFramesAsHeadless(run.shows);  // the second flight is the first one again
}

}  // namespace

// The page's controls say what they want: pausing twice is one pause, a speed
// is set by its index (clamped to the fastest), and the start frame is given
// before the boot.
TEST(Player, PageControlsSetThePauseTheSpeedAndTheStartFrame) {
  const std::uint64_t pause = kStartNs + 200 * kMs;
  const std::uint64_t resume = pause + 1'000 * kMs;
  ClockedHost run({false, host::player::kRealTime, 1}, 140,
                  {{pause,
                    [](Player& p) {
                      p.SetPaused(true);
                      p.SetPaused(true);
                      p.SetSpeed(99);
                    }},
                   {resume, [](Player& p) { p.SetPaused(false); }}});
  run.player.SetStartAt(100);
  EXPECT_EQ(host::RunProgram(run, pc::BootConfig{}), 0);
  ASSERT_FALSE(run.shows.empty());
  EXPECT_EQ(run.shows.front().frame, 100u);
  EXPECT_EQ(run.player.State().speed, host::player::kSpeeds.size() - 1);
  const std::vector<Shown> after = After(run.shows, pause + 20 * kMs);
  ASSERT_GE(after.size(), 20u);
  EXPECT_GE(after.front().atNs, resume);  // held until resumed, not toggled back
  EXPECT_NEAR(Period(after, 2, 19), kRefreshNs / 4, 1.0);
  ExpectFramesAsHeadless(run.shows);
}

// The picture a real-time host keeps: what changed by the screen's versions,
// and, for a front end that compares, by the contents when a version moved.
TEST(FrameCache, ReportsWhatMovedByVersionsOrByContents) {
  using host::player::FrameCache;
  std::array<std::uint8_t, pc::kScreenBytes> pixels{};
  pc::Palette8 palette{};
  pc::Screen screen{pc::kModeGraphics, std::span<const std::uint8_t, pc::kScreenBytes>(pixels),
                    &palette};
  struct Step {
    const char* what;
    std::function<void()> change;
    bool pixelsByVersion, paletteByVersion, pixelsByContents, paletteByContents;
  };
  const Step steps[] = {
      {"the first take", [] {}, true, true, true, true},
      {"nothing moved", [] {}, false, false, false, false},
      {"a pixel written", [&] { pixels[100] = 7, ++screen.pixelsVersion; }, true, false, true,
       false},
      {"the same pixel written again", [&] { ++screen.pixelsVersion; }, true, false, false, false},
      {"a colour changed",
       [&] {
         palette[7] = {1, 2, 3}, ++screen.paletteVersion;
       },
       false, true, false, true},
      {"the DAC written as it was", [&] { ++screen.paletteVersion; }, false, true, false, false},
  };
  FrameCache byVersions(FrameCache::Compare::kVersions);
  FrameCache byContents(FrameCache::Compare::kContents);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    const host::player::FrameChange versions = byVersions.Take(screen);
    const host::player::FrameChange contents = byContents.Take(screen);
    EXPECT_EQ(versions.pixels, step.pixelsByVersion);
    EXPECT_EQ(versions.palette, step.paletteByVersion);
    EXPECT_EQ(contents.pixels, step.pixelsByContents);
    EXPECT_EQ(contents.palette, step.paletteByContents);
    for (const FrameCache* kept : {&byVersions, &byContents}) {
      EXPECT_TRUE(kept->have());
      EXPECT_EQ(std::memcmp(kept->pixels(), pixels.data(), pc::kScreenBytes), 0);
      EXPECT_EQ(kept->palette(), palette);
    }
  }
  // Forgotten (a new boot, a new mode), or blanked: the next take is a first.
  byContents.Forget();
  EXPECT_FALSE(byContents.have());
  EXPECT_TRUE(byContents.Take(screen).pixels);
  byVersions.Blank();
  EXPECT_EQ(byVersions.pixels()[100], 0);
  const host::player::FrameChange again = byVersions.Take(screen);
  EXPECT_TRUE(again.pixels && again.palette);
  EXPECT_EQ(byVersions.pixels()[100], 7);
}
