// The keyboard controller and the BIOS keyboard handler.
//
// Port 60h holds the last byte the controller delivered: a set-1 make code on a
// press, make + 80h on a release, the make code again on a typematic repeat, and
// E0h before the codes of the extended keys. For every byte the BIOS handler
// (interrupt 9) runs: it follows Shift, Ctrl and Alt and turns presses into
// keystrokes, a scan code and a character code, in its ring of 16 words. One word
// always stays free, so the ring holds at most 15 keystrokes; a keystroke that
// finds it full is dropped, as the BIOS does (with a beep).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "pc/keyboard_input.h"

namespace pc {

inline constexpr std::uint16_t kKeyboardDataPort = 0x60;
inline constexpr std::uint8_t kScanEsc = 0x01;
inline constexpr std::uint8_t kReleaseBit = 0x80;
inline constexpr std::uint8_t kExtendedPrefix = 0xE0;
inline constexpr std::size_t kBiosRingWords = 16;

struct Keyboard {
  std::uint8_t latch = 0;  // what port 60h reads
  std::array<std::uint16_t, kBiosRingWords> ring{};
  std::uint8_t head = 0;  // oldest keystroke
  std::uint8_t tail = 0;  // next free word
  bool leftShift = false;
  bool rightShift = false;
  bool ctrl = false;
  bool alt = false;
  bool extendedNext = false;  // an E0h came last
  bool breakRaised = false;   // Ctrl+C or Ctrl+Break since DOS last looked
  std::uint32_t dropped = 0;  // keystrokes lost to a full ring

  // The controller delivers one byte; the BIOS handler runs on it.
  void Deliver(std::uint8_t byte);
  std::size_t Count() const;
  bool Empty() const { return head == tail; }
  // Interrupt 16h function 00h once a keystroke is there: remove the oldest.
  std::optional<std::uint16_t> Take();
  // Store a keystroke at the tail, or drop it when the ring is full.
  void Store(std::uint16_t keystroke);
};

// Deliver the bytes of pressing or releasing a key; `extended` keys send E0h first.
void PressKey(Keyboard& keyboard, std::uint8_t make, bool extended = false);
void ReleaseKey(Keyboard& keyboard, std::uint8_t make, bool extended = false);
void PressKey(KeyboardInput& keyboard, std::uint8_t make, bool extended = false);
void ReleaseKey(KeyboardInput& keyboard, std::uint8_t make, bool extended = false);

// A keyboard as its host reaches it: the controller's port and the BIOS ring.
class KeyboardPort final : public KeyboardInput {
 public:
  explicit KeyboardPort(Keyboard& keyboard) : keyboard_(keyboard) {}
  void Deliver(std::uint8_t byte) override { keyboard_.Deliver(byte); }
  void SetLatch(std::uint8_t byte) override { keyboard_.latch = byte; }
  std::uint8_t Latch() const override { return keyboard_.latch; }
  std::vector<std::uint16_t> PendingKeystrokes() const override;

 private:
  Keyboard& keyboard_;
};

}  // namespace pc
