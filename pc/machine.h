// The emulated PC: its devices, its virtual clock and the bus through which the
// program reaches them. The program sees only the free functions at the end of
// this file: ports, interrupts, the block move into graphics memory and the
// heap. The host boots the PC; the PC hands it the keyboard and what it shows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/dac.h"
#include "pc/host.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/screen.h"
#include "pc/vga_timing.h"
#include "pc/video.h"

namespace pc {

// Modelled costs, in virtual nanoseconds. A port access takes about a
// microsecond on the ISA bus. Graphics memory takes a 32-bit move in 125 ns
// (32 MB/s), so a whole 64,000-byte screen costs 2 ms. A BIOS mode set takes
// 5 ms. With these a frame of this program (260 DAC writes, a retrace wait, a
// 2 ms screen copy and a port read) always outlasts the 63.6 us retrace, so
// each refresh shows exactly one new frame.
inline constexpr std::uint64_t kPortAccessNs = 1'000;
inline constexpr std::uint64_t kVideoWriteNsPerDword = 125;
inline constexpr std::uint64_t kModeSetNs = 5'000'000;

inline constexpr std::uint16_t kInputStatus1Port = 0x3DA;

// One recorded port write, for tests that check what a device received.
struct PortWrite {
  std::uint16_t port;
  std::uint8_t value;
};

struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  const void* data = nullptr;  // DS:DX for the DOS calls that take a buffer
  bool carry = false;          // set by DOS on failure, with the code in AX
};

using InterruptHandler = void (*)();

struct BootConfig {
  std::uint64_t freeMemory = kDefaultFreeMemory;
};

struct Machine {
  std::uint64_t nowNs = 0;
  Video video;
  Dac dac;
  Keyboard keyboard;
  Memory memory;
  Host* host = nullptr;
  InterruptHandler breakHandler = nullptr;  // interrupt 23h
  bool standardOutputFailed = false;
  std::vector<PortWrite>* portTrace = nullptr;
  bool pixelsRead = true;  // the host's ReadsPixels(), from the boot

  // NextRetraceStart(ns), remembered: the answer holds for every time from
  // the one it was asked for up to the retrace start itself, and a frame asks
  // it hundreds of times (once per port access).
  std::uint64_t NextRetrace(std::uint64_t ns) {
    if (ns < retraceAskedAt_ || ns >= nextRetrace_) {
      retraceAskedAt_ = ns;
      nextRetrace_ = NextRetraceStart(ns);
    }
    return nextRetrace_;
  }
  // Let virtual time pass to `ns`, telling the host of every retrace start.
  void AdvanceTo(std::uint64_t ns);
  void Advance(std::uint64_t ns) { AdvanceTo(nowNs + ns); }
  // Nothing happens until `ns`: the host waits (or not), then time moves on.
  void IdleUntil(std::uint64_t ns);

  // What the PC shows; the object handed to the host.
  const Screen& screen() const { return screen_; }

  std::uint8_t In(std::uint16_t port);
  void Out(std::uint16_t port, std::uint8_t value);
  // For each of `count` entries from `first` on (the index wrapping at 256):
  // Out(3C8h, index), then Out(3C9h, ...) with its red, green and blue from
  // `rgb`, with the same effect on the DAC, the clock and the host.
  void OutDacEntries(std::uint8_t first, const std::uint8_t* rgb, std::size_t count);
  void Interrupt(std::uint8_t vector, Registers& regs);
  void MoveToVideoMemory(std::uint32_t offset, const std::uint8_t* source, std::uint32_t dwords);

 private:
  friend void Boot(Host& host, const BootConfig& config);
  KeyboardPort keyboardPort_{keyboard};
  Screen screen_{
      kModeText, std::span<const std::uint8_t, kScreenBytes>(video.memory.data(), kScreenBytes),
      &dac.wide, 0,
      0,         std::span<const std::uint16_t, kTextCells>(video.text.cells.data(), kTextCells),
      {},        0};
  // The screen with the text page's cursor and version as they stand.
  const Screen& Shown() {
    screen_.cursor = video.text.cursor;
    screen_.textVersion = video.text.version;
    return screen_;
  }
  std::uint64_t retraceAskedAt_ = 0;
  std::uint64_t nextRetrace_ = 0;  // with retraceAskedAt_: an empty range, nothing known
  void VideoService(Registers& regs);
  void KeyboardService(Registers& regs);
  void DosService(Registers& regs);
  void DosConsoleOut(std::uint8_t character);
  void PixelsChanged() { ++screen_.pixelsVersion; }
  void PaletteChanged(std::uint64_t times = 1) { screen_.paletteVersion += times; }
  bool CheckBreak();
};

// The one machine that the program runs on.
extern Machine machine;

// Reset the machine to power-on state, attached to `host`, which is handed the
// keyboard and the screen.
void Boot(Host& host, const BootConfig& config);

// The program's view of the PC.
std::uint8_t In(std::uint16_t port);
void Out(std::uint16_t port, std::uint8_t value);
// `count` DAC entries from `first` on, each as the index to 3C8h and then its
// red, green and blue (three values of `rgb` each) to 3C9h: 4 x `count` Out calls.
void OutDacEntries(std::uint8_t first, const std::uint8_t* rgb, std::size_t count);
void Interrupt(std::uint8_t vector, Registers& regs);
// REP MOVSD of `dwords` 32-bit words from `source` to A000h:`offset`.
void MoveToVideoMemory(std::uint32_t offset, const std::uint8_t* source, std::uint32_t dwords);
// A block of `bytes` bytes from the free memory, or nullptr.
std::uint8_t* HeapAllocate(std::uint32_t bytes);
// Interrupt 23h, the Ctrl-Break handler, entered from within DOS.
void SetBreakHandler(InterruptHandler handler);

}  // namespace pc
