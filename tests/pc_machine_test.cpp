/*
 * Checks the emulated PC through its ports, software interrupts, video memory, DAC, heap and
 * keyboard. The state lives in one global machine, and Boot ties a host to it, so each test boots
 * before it uses the machine. Time is virtual: port accesses and block moves add to machine.nowNs,
 * and waits carry it to the next retrace while the host is told through Idle and Retrace. The fake
 * hosts record these calls, and the tests compare the records with the state of the machine.
 */
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <vector>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/vga_timing.h"
#include "tests/support/fake_host.h"

namespace {

using namespace pc;

// Boots the global machine afresh on its own FakeHost before each test, so the records of the host
// start empty.
class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(host, BootConfig{}); }
  FakeHost host;
};

// Bit 3 of port 3DAh is set during the retrace. A read there costs only the port access, so two
// reads move the clock by twice that and never let the host idle.
TEST_F(MachineTest, RetraceReadInsideRetraceReturnsAtOnceTwice) {
  const std::uint64_t start = NextRetraceStart(0);
  machine.nowNs = start;
  EXPECT_TRUE(In(0x3DA) & 0x08);
  EXPECT_TRUE(In(0x3DA) & 0x08);  // a second wait in the same retrace returns at once
  EXPECT_EQ(machine.nowNs, start + 2 * kPortAccessNs);
  EXPECT_TRUE(host.idles.empty());
}

// A read outside the retrace still returns the bit clear, but by then it has moved the clock to
// the next retrace. A program that polls the port thus gets through on its second read instead of
// spinning. The clock stands exactly on the start, with no port access added.
TEST_F(MachineTest, RetraceReadOutsideRetraceSleepsToTheNextStart) {
  machine.nowNs = 1000;
  EXPECT_FALSE(In(0x3DA) & 0x08);
  const std::uint64_t start = NextRetraceStart(0);
  ASSERT_EQ(host.idles.size(), 1u);
  EXPECT_EQ(host.idles[0], start);
  EXPECT_EQ(machine.nowNs, start);
  EXPECT_EQ(host.retraces, 1);
  EXPECT_TRUE(In(0x3DA) & 0x08);
}

TEST_F(MachineTest, RetraceWaitsFindTheRightRetraceWhereverTheClockIsPut) {
  // The machine remembers its last answer; a clock set back or far ahead must
  // not reuse it.
  const std::uint64_t first = NextRetraceStart(0);
  const std::uint64_t later = NextRetraceStart(5'000'000'000ull);
  // The clock goes far ahead and then back, so an answer kept from one step would be wrong in the
  // next. The last case is 70'000 ns after a retrace starts, when it is already over, and must
  // wait for the one that follows.
  for (const auto& [now, expected] : {std::pair<std::uint64_t, std::uint64_t>{1000, first},
                                      {5'000'000'000ull, later},
                                      {2000, first},
                                      {first + 70'000, NextRetraceStart(first + 70'000)}}) {
    machine.nowNs = now;
    host.idles.clear();
    EXPECT_FALSE(In(0x3DA) & 0x08) << now;
    ASSERT_EQ(host.idles.size(), 1u) << now;
    EXPECT_EQ(host.idles[0], expected) << now;
    EXPECT_EQ(machine.nowNs, expected) << now;
  }
}

// The count is in units of four bytes: 16'000 of them are the 64'000 bytes of the screen, and
// 2'000'000 ns comes to 125 ns a unit.
TEST_F(MachineTest, VideoBlockMoveCostsTwoMillisecondsAndTouchesOnlyItsBytes) {
  std::vector<std::uint8_t> screen(64'000);
  // The pattern repeats only after 256 bytes, so a copy shifted by a few bytes would not match.
  // The EEh filled in below shows a write past the end of the block.
  for (std::size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<std::uint8_t>(i * 7);
  machine.video.memory.fill(0xEE);
  const std::uint64_t before = machine.nowNs;
  MoveToVideoMemory(0, screen.data(), 16'000);
  EXPECT_EQ(machine.nowNs - before, 2'000'000u);
  EXPECT_EQ(host.blocks, 1);
  EXPECT_TRUE(std::equal(screen.begin(), screen.end(), machine.video.memory.begin()));
  for (std::size_t i = 64'000; i < kVideoWindowBytes; ++i) ASSERT_EQ(machine.video.memory[i], 0xEE);
}

// A host that reads no pixels: the move costs the same time, counts as a new
// picture and is reported, only graphics memory is not written.
TEST(MachineUnreadPixels, ABlockMoveIsTheSameButForTheCopy) {
  // Only the answer of ReadsPixels differs from the plain fake host, so a difference between the
  // two outcomes comes from it alone.
  struct Blind : FakeHost {
    bool ReadsPixels() const override { return false; }
  } blind;
  FakeHost seeing;
  std::vector<std::uint8_t> screen(64'000, 5);
  struct Outcome {
    std::uint64_t ns;
    std::uint64_t pixelsVersion;
    int blocks;
    std::uint8_t first;
  };
  // Both hosts use the same global machine, so each play boots it, and its results are copied out
  // before the other boot replaces them. The source holds 5 and the memory EEh, which makes a
  // skipped copy visible in the first byte.
  const auto move = [&](FakeHost& host) {
    Boot(host, BootConfig{});
    machine.video.memory.fill(0xEE);
    // Versions go on growing from boot to boot, so only the difference can be compared between two
    // plays.
    const std::uint64_t version = machine.screen().pixelsVersion;
    MoveToVideoMemory(0, screen.data(), 16'000);
    return Outcome{machine.nowNs, machine.screen().pixelsVersion - version, host.blocks,
                   machine.video.memory[0]};
  };
  const Outcome read = move(seeing);
  const Outcome unread = move(blind);
  EXPECT_EQ(read.first, 5);
  EXPECT_EQ(unread.first, 0xEE);
  EXPECT_EQ(unread.ns, read.ns);
  EXPECT_EQ(unread.pixelsVersion, read.pixelsVersion);
  EXPECT_EQ(unread.blocks, read.blocks);
}

// Interrupt 10h with AH = 0 sets the mode in AL. Memory and DAC are dirtied first, as otherwise
// the clearing would not show, and the host is told of both modes in their order.
TEST_F(MachineTest, ModeSetClearsMemoryAndLoadsTheDefaultPalette) {
  machine.video.memory.fill(9);
  machine.dac.entries[0] = {1, 2, 3};
  Registers regs;
  regs.ax = 0x0013;
  Interrupt(0x10, regs);
  EXPECT_EQ(machine.video.mode, kModeGraphics);
  EXPECT_EQ(machine.video.memory[12345], 0);
  EXPECT_EQ(machine.dac.entries, DefaultPalette());
  regs.ax = 0x0003;
  Interrupt(0x10, regs);
  EXPECT_EQ(host.modes, (std::vector<std::uint8_t>{0x13, 0x03}));
}

TEST_F(MachineTest, DacPortsReachTheDacAndAreTraced) {
  std::vector<PortWrite> trace;
  machine.portTrace = &trace;
  Out(0x3C8, 7);
  // The DAC keeps the low six bits, 1, while the trace further down keeps the byte as it was
  // written, 41h.
  Out(0x3C9, 0x41);
  Out(0x3C9, 2);
  Out(0x3C9, 3);
  EXPECT_EQ(machine.dac.entries[7], (Rgb6{1, 2, 3}));
  ASSERT_EQ(trace.size(), 4u);
  EXPECT_EQ(trace[0].port, 0x3C8);
  EXPECT_EQ(trace[1].value, 0x41);
}

// What a host sees of the DAC at every retrace, and when.
class PaletteWatcher : public FakeHost {
 public:
  // Copies the whole DAC, because the entries go on changing after the retrace and the test needs
  // them as they stood at that moment.
  void Retrace(const Screen& screen) override {
    seen.push_back({machine.nowNs, screen.paletteVersion - bootVersion, machine.dac.entries});
  }
  struct Seen {
    std::uint64_t ns;
    std::uint64_t paletteVersion;
    std::array<Rgb6, 256> entries;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  std::uint64_t bootVersion = 0;  // versions only grow: counted from the boot
};

// DAC entries handed over at once leave the DAC, the clock and what the host
// sees at each retrace exactly as the same writes one by one do.
TEST(MachineDacEntries, MatchTheWritesOneByOne) {
  using Writes = std::vector<PortWrite>;
  // One step of a case: port writes, made one by one in both plays; or `n`
  // entries from `first` on (index, then red, green, blue), at once in the
  // fast play; or a read of port 3DAh.
  struct Step {
    Writes writes;
    std::uint8_t first = 0;
    std::uint32_t n = 0;
    std::uint8_t seed = 0;
    bool read = false;
  };
  const auto entries = [](std::uint8_t first, std::uint32_t n, std::uint8_t seed) {
    return Step{{}, first, n, seed, false};
  };
  const Step read{{}, 0, 0, 0, true};
  // Seven data bytes are two whole entries and the red of a third. Played after a run, they show
  // whether it left the index and the colour component where single writes would have.
  const Writes data7 = {{kDacDataPort, 1},   {kDacDataPort, 2}, {kDacDataPort, 3},
                        {kDacDataPort, 4},   {kDacDataPort, 5}, {kDacDataPort, 6},
                        {kDacDataPort, 0xC7}};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::uint64_t startNs;  // where the clock stands first
    std::size_t retraces;   // how many the host sees
  };
  const std::uint64_t retrace = NextRetraceStart(100'000'000);
  // The start times reckon 1'000 ns for a port write and so 4'000 for an entry. From 128'000 ns
  // before the retrace, 32 entries end exactly on it; from 128'500 it falls half way through the
  // first write of the next entry, and from 130'500 in the middle of the third write. Three
  // entries take 12'000 ns, so that run ends on the retrace. In the read-back case the read comes
  // 20'000 ns after the retrace has started and is still inside it, so no second one is seen.
  const Case cases[] = {
      {"the logo ramp", {entries(64, 65, 0)}, 1000, 0},
      {"the same values again", {entries(64, 65, 0), entries(64, 65, 0)}, 1000, 0},
      {"a run across a retrace", {entries(0, 256, 3)}, retrace - 130'500, 1},
      {"a retrace in the first write of an entry", {entries(0, 256, 3)}, retrace - 128'500, 1},
      {"a retrace between two entries", {entries(0, 256, 3)}, retrace - 128'000, 1},
      {"a run that ends on a retrace", {entries(10, 3, 3)}, retrace - 12'000, 1},
      {"a run that starts on a retrace", {entries(10, 3, 3)}, retrace, 0},
      {"index only and data without an index, then a run",
       {Step{{{kDacWriteIndexPort, 40}, data7[0], data7[1]}}, entries(41, 2, 5), Step{data7}},
       1000,
       0},
      {"an entry cut short, then a run",
       {Step{{{kDacWriteIndexPort, 3}, {kDacDataPort, 9}}}, entries(5, 2, 1), Step{data7}},
       1000,
       0},
      {"a read-back in the middle",
       {entries(20, 10, 9), read, entries(30, 10, 9)},
       retrace - 20'000,
       1},
      {"the index wraps at 255, and data goes on after it",
       {entries(254, 3, 40), Step{data7}},
       1000,
       0},
      {"all 256 and more", {entries(7, 300, 11)}, 1000, 0},
      {"another port between runs",
       {entries(1, 2, 2), Step{{{0x3C7, 4}}}, entries(3, 2, 2)},
       1000,
       0},
      {"nothing", {entries(9, 0, 0)}, 1000, 0},
  };
  for (const Case& c : cases) {
    struct Outcome {
      Dac dac;
      std::uint64_t ns;
      std::uint64_t paletteVersion;
      std::vector<PaletteWatcher::Seen> seen;
    };
    // Plays a case from a fresh boot, either with each run of entries handed over at once or with
    // four port writes for each entry. Stray writes and reads are made the same way in both, so
    // only the runs can cause a difference.
    const auto play = [&c](bool atOnce) {
      PaletteWatcher host;
      Boot(host, BootConfig{});
      host.bootVersion = machine.screen().paletteVersion;
      machine.nowNs = c.startNs;
      for (const Step& step : c.steps) {
        if (step.read) In(kInputStatus1Port);
        for (const PortWrite& write : step.writes) Out(write.port, write.value);
        std::vector<std::uint8_t> rgb;
        for (std::uint32_t k = 0; k < step.n; ++k) {
          for (std::uint32_t i = 0; i < 3; ++i) {
            // Many of these bytes need more than six bits, so the fast way must mask as the ports
            // do: seed 3, k = 20 and i = 2 give 243, which the DAC keeps as 51.
            rgb.push_back(static_cast<std::uint8_t>(step.seed + k * 5 + i * 70));
          }
        }
        if (atOnce) {
          OutDacEntries(step.first, rgb.data(), step.n);
          continue;
        }
        for (std::uint32_t k = 0; k < step.n; ++k) {
          // The cast wraps the index past 255: from 254 the third entry is 0. In the case of 300
          // entries from 7, entries 7 to 50 are written twice and the later values stay.
          Out(kDacWriteIndexPort, static_cast<std::uint8_t>(step.first + k));
          for (std::uint32_t i = 0; i < 3; ++i) Out(kDacDataPort, rgb[3 * k + i]);
        }
      }
      return Outcome{machine.dac, machine.nowNs, machine.screen().paletteVersion - host.bootVersion,
                     host.seen};
    };
    const Outcome plain = play(false);
    const Outcome fast = play(true);
    // Guards the case itself: if the start time missed the retrace, both plays would agree without
    // testing it. The retraces of the fast play are covered by comparing what was seen.
    EXPECT_EQ(plain.seen.size(), c.retraces) << c.name;
    EXPECT_EQ(fast.dac.entries, plain.dac.entries) << c.name;
    EXPECT_EQ(fast.dac.wide, plain.dac.wide) << c.name;
    // Beyond the colours, the state between writes has to agree too, or the next single write
    // after a run would land in another place.
    EXPECT_EQ(fast.dac.changes, plain.dac.changes) << c.name;
    EXPECT_EQ(fast.dac.writeIndex, plain.dac.writeIndex) << c.name;
    EXPECT_EQ(fast.dac.component, plain.dac.component) << c.name;
    EXPECT_EQ(fast.ns, plain.ns) << c.name;
    EXPECT_EQ(fast.paletteVersion, plain.paletteVersion) << c.name;
    EXPECT_EQ(fast.seen, plain.seen) << c.name;
  }
}

// Three blocks of 64'001 bytes need exactly 192'003. One byte less and the third is refused, so
// the heap may add no header and round no size up; a pool of 64'000 cannot hold even one block.
TEST_F(MachineTest, MemoryIsCarvedByteExact) {
  struct Case {
    std::uint64_t pool;
    int blocksGranted;
  };
  for (const Case c : {Case{192'003, 3}, Case{192'002, 2}, Case{64'000, 0}, Case{0, 0}}) {
    Boot(host, BootConfig{c.pool});
    int granted = 0;
    for (int i = 0; i < 3; ++i) granted += HeapAllocate(64'001) != nullptr ? 1 : 0;
    EXPECT_EQ(granted, c.blocksGranted) << c.pool;
  }
}

// Interrupt 16h with AH = 0 takes a keystroke and asks the host for one only while the ring is
// empty. The first call has to wait; the second finds two and takes the older.
TEST_F(MachineTest, KeyboardServiceWaitsThenTakesTheOldest) {
  host.keyOnWait = 0x1E;  // the host supplies 'a' when asked
  Registers regs;
  regs.ax = 0x0000;
  Interrupt(0x16, regs);
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(regs.ax, 0x1E61);
  PressKey(machine.keyboard, 0x1F);
  PressKey(machine.keyboard, 0x01);
  regs.ax = 0x0000;
  Interrupt(0x16, regs);
  EXPECT_EQ(regs.ax, 0x1F73);  // oldest first, no wait
  EXPECT_EQ(host.waits, 1);
  EXPECT_EQ(machine.keyboard.Count(), 1u);  // Esc stays
}

// A host that keeps the screen it is handed and types a key after a few idles.
class WatchingHost : public FakeHost {
 public:
  void Attached(KeyboardInput& input, const Screen& shown) override {
    FakeHost::Attached(input, shown);
    screen = &shown;
  }
  void Idle(std::uint64_t deadlineNs) override {
    FakeHost::Idle(deadlineNs);
    // The base class has already recorded this idle, so a setting of 3 types during the third one.
    // With 0 no key is ever typed, as the count is at least 1 here.
    if (idles.size() == keyAfterIdles) PressKey(*keyboard, 0x1E);
  }
  void WaitingForKeystroke() override { ++waits; }
  void VideoBlockWritten(const Screen& shown) override {
    FakeHost::VideoBlockWritten(shown);
    // The screen handed over must be the very object from Attached, so that a host may keep the
    // pointer.
    EXPECT_EQ(&shown, screen);
  }
  const Screen* screen = nullptr;
  std::size_t keyAfterIdles = 0;
};

TEST(MachineScreen, FollowsGraphicsMemoryAndTheDacWithItsVersions) {
  WatchingHost host;
  Boot(host, BootConfig{});
  ASSERT_NE(host.screen, nullptr);
  const Screen& screen = *host.screen;
  // The screen looks straight at graphics memory and holds no copy, so a block move shows in it
  // without a further step.
  EXPECT_EQ(screen.pixels.data(), machine.video.memory.data());
  EXPECT_EQ(screen.mode, kModeText);
  for (std::size_t i = 0; i < 256; ++i) {
    for (std::size_t c = 0; c < 3; ++c) {
      ASSERT_EQ((*screen.palette)[i][c], Expand6To8(DefaultPalette()[i][c]));
    }
  }
  const std::uint64_t pixels = screen.pixelsVersion;
  const std::uint64_t palette = screen.paletteVersion;
  // A DAC write that changes an entry widens it at once; one that writes
  // what the entry holds changes nothing.
  Out(0x3C8, 200);
  // Only the red of the entry is written, and that alone must show: 62 widens to 251 and raises
  // the version without waiting for green and blue.
  Out(0x3C9, 62);
  EXPECT_EQ((*screen.palette)[200][0], 251);
  EXPECT_EQ(screen.paletteVersion, palette + 1);
  Out(0x3C9, DefaultPalette()[200][1]);
  EXPECT_EQ(screen.paletteVersion, palette + 1);
  EXPECT_EQ(screen.pixelsVersion, pixels);
  // A block move is a new picture, handed over as the same screen.
  const std::uint8_t bytes[4] = {9, 9, 9, 9};
  // A count of 1 moves four bytes, so pixels[3] is the last of them.
  MoveToVideoMemory(0, bytes, 1);
  EXPECT_EQ(host.blocks, 1);
  EXPECT_EQ(screen.pixelsVersion, pixels + 1);
  EXPECT_EQ(screen.pixels[3], 9);
  // A mode set clears the memory and loads the default palette again.
  Registers regs;
  regs.ax = 0x0013;
  Interrupt(0x10, regs);
  EXPECT_EQ(screen.mode, kModeGraphics);
  EXPECT_EQ(screen.pixels[3], 0);
  // Clearing the whole memory counts as one new picture and loading all the entries as one new
  // palette, however many values change.
  EXPECT_EQ(screen.pixelsVersion, pixels + 2);
  EXPECT_EQ(screen.paletteVersion, palette + 2);
  EXPECT_EQ((*screen.palette)[200][0], Expand6To8(DefaultPalette()[200][0]));
  // A new boot keeps the versions growing, so a kept one never matches.
  Boot(host, BootConfig{});
  EXPECT_GT(screen.pixelsVersion, pixels + 2);
  EXPECT_GT(screen.paletteVersion, palette + 2);
}

// With no keystroke in the ring, the service sleeps to the next retrace and looks again. The host
// types during its third idle, so there are three rounds, each announced to the host once, and the
// clock stops on the third retrace.
TEST(MachineKeystrokeWait, IdlesRetraceByRetraceUntilTheHostTypes) {
  WatchingHost host;
  host.keyAfterIdles = 3;
  Boot(host, BootConfig{});
  machine.nowNs = 1000;
  Registers regs;
  regs.ax = 0x0000;
  Interrupt(0x16, regs);
  EXPECT_EQ(regs.ax, 0x1E61);
  EXPECT_EQ(host.waits, 3);
  std::uint64_t due = 1000;
  ASSERT_EQ(host.idles.size(), 3u);
  for (const std::uint64_t idle : host.idles) {
    // Asked at the very start of a retrace, NextRetraceStart gives the one after it; otherwise
    // this chain would stand still.
    due = NextRetraceStart(due);
    EXPECT_EQ(idle, due);
  }
  EXPECT_EQ(host.retraces, 3);
  EXPECT_EQ(machine.nowNs, due);
}

// Function 40h writes CX bytes to the handle in BX, here standard output. On failure it sets carry
// and returns a DOS code in AX, and different host errors may share one: EIO and EPIPE both give
// 160.
TEST_F(MachineTest, DosWriteReportsHostErrorsAsDosCodes) {
  struct Case {
    int hostErrno;
    std::uint16_t code;
  };
  const char text[] = "hi\r\n";
  for (const Case c :
       {Case{ENOSPC, 101}, Case{EBADF, 6}, Case{EIO, 160}, Case{EPIPE, 160}, Case{EACCES, 5}}) {
    // Each case boots again, since a failure of standard output is remembered. The check after the
    // loop relies on that memory and so does not boot.
    Boot(host, BootConfig{});
    host.outputErrno = c.hostErrno;
    Registers regs;
    regs.ax = 0x4000;
    regs.bx = 1;
    regs.cx = 4;
    regs.data = text;
    Interrupt(0x21, regs);
    EXPECT_TRUE(regs.carry);
    EXPECT_EQ(regs.ax, c.code) << c.hostErrno;
  }
  // Once standard output has failed, direct console output shows on stderr too.
  host.err.clear();
  Registers regs;
  regs.ax = 0x0600;
  regs.dx = 'R';
  Interrupt(0x21, regs);
  EXPECT_EQ(host.err, "R");
}

// The break handler is a plain function without arguments, so it has to count in a global, which
// the test sets back to 0 before use.
int breaks = 0;
void CountBreak() {
  ++breaks;
}

TEST_F(MachineTest, BreakIsSeenOnlyByTheHandleWrite) {
  SetBreakHandler(CountBreak);
  breaks = 0;
  // Ctrl down, then Break pressed and released, each with its E0h prefix, then Ctrl up. This only
  // raises a flag; the handler runs later, when a service checks it.
  for (const std::uint8_t b : {0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}) machine.keyboard.Deliver(b);
  Registers regs;
  regs.ax = 0x0600;
  regs.dx = 'x';
  Interrupt(0x21, regs);  // direct console output does not check
  EXPECT_EQ(breaks, 0);
  const char text[] = "y";
  regs = Registers{};
  regs.ax = 0x4000;
  regs.bx = 1;
  regs.cx = 1;
  regs.data = text;
  Interrupt(0x21, regs);
  EXPECT_EQ(breaks, 1);
  // The write that calls the handler also takes the flag down, so one break is reported once.
  EXPECT_FALSE(machine.keyboard.breakRaised);
}

// Function 4Ch takes the exit code from AL, here CBh = 203. It leaves by throwing PoweredOff, so
// reaching the line after the interrupt is itself a failure.
TEST_F(MachineTest, ExitEndsWithItsCode) {
  Registers regs;
  regs.ax = 0x4CCB;
  try {
    Interrupt(0x21, regs);
    FAIL() << "function 4Ch returned";
  } catch (const PoweredOff& off) {
    EXPECT_EQ(off.exitCode, 203);
  }
}

}  // namespace
