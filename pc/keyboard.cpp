/*
 * Turns the byte stream of a set-1 keyboard into BIOS keystroke words and queues them in a ring.
 * Deliver decodes one byte at a time against the modifier and prefix flags left by earlier bytes,
 * so bytes must arrive in the order a keyboard sends them. Finished words enter through Store at
 * the tail and leave through Take at the head, while PendingKeystrokes copies the waiting ones
 * without removing them. The press and release helpers only build the byte sequences that Deliver
 * expects.
 */
#include "pc/keyboard.h"

namespace pc {
namespace {

constexpr std::uint8_t kScanCtrl = 0x1D;
constexpr std::uint8_t kScanLeftShift = 0x2A;
constexpr std::uint8_t kScanRightShift = 0x36;
constexpr std::uint8_t kScanAlt = 0x38;
constexpr std::uint8_t kScanBreak = 0x46;  // E0 46 is Pause with Ctrl held: Break
constexpr std::uint8_t kScanC = 0x2E;

// Character codes of the main block, unshifted and shifted, indexed by make code.
struct KeyChars {
  char plain;
  char shifted;
};
constexpr KeyChars kChars[0x3A] = {
    {0, 0},     {27, 27},    {'1', '!'}, {'2', '@'}, {'3', '#'}, {'4', '$'},  {'5', '%'},
    {'6', '^'}, {'7', '&'},  {'8', '*'}, {'9', '('}, {'0', ')'}, {'-', '_'},  {'=', '+'},
    {8, 8},     {9, 0},      {'q', 'Q'}, {'w', 'W'}, {'e', 'E'}, {'r', 'R'},  {'t', 'T'},
    {'y', 'Y'}, {'u', 'U'},  {'i', 'I'}, {'o', 'O'}, {'p', 'P'}, {'[', '{'},  {']', '}'},
    {13, 13},   {0, 0},      {'a', 'A'}, {'s', 'S'}, {'d', 'D'}, {'f', 'F'},  {'g', 'G'},
    {'h', 'H'}, {'j', 'J'},  {'k', 'K'}, {'l', 'L'}, {';', ':'}, {'\'', '"'}, {'`', '~'},
    {0, 0},     {'\\', '|'}, {'z', 'Z'}, {'x', 'X'}, {'c', 'C'}, {'v', 'V'},  {'b', 'B'},
    {'n', 'N'}, {'m', 'M'},  {',', '<'}, {'.', '>'}, {'/', '?'}, {0, 0},      {'*', '*'},
    {0, 0},     {' ', ' '},
};

// Scan code in the high byte, character in the low: 1Eh and 'a' (61h) give 1E61h.
std::uint16_t Keystroke(std::uint8_t scan, std::uint8_t character) {
  return static_cast<std::uint16_t>((scan << 8) | character);
}

}  // namespace

std::size_t Keyboard::Count() const {
  // Adding the ring size first keeps the difference from going negative once the tail has wrapped:
  // head 14 and tail 2 give 4.
  return static_cast<std::size_t>((tail + kBiosRingWords - head) % kBiosRingWords);
}

void Keyboard::Store(std::uint16_t keystroke) {
  const auto next = static_cast<std::uint8_t>((tail + 1u) % kBiosRingWords);
  // Filling the last free word would make tail equal head, which Empty reads as no keystrokes.
  if (next == head) {
    ++dropped;
    return;
  }
  ring[tail] = keystroke;
  tail = next;
}

std::optional<std::uint16_t> Keyboard::Take() {
  if (Empty()) return std::nullopt;
  const std::uint16_t keystroke = ring[head];
  head = static_cast<std::uint8_t>((head + 1u) % kBiosRingWords);
  return keystroke;
}

void Keyboard::Deliver(std::uint8_t byte) {
  latch = byte;
  if (byte == kExtendedPrefix) {
    extendedNext = true;
    return;
  }
  // The prefix covers one byte only, so it is cleared here, before any of the returns below.
  const bool extended = extendedNext;
  extendedNext = false;
  const bool release = (byte & kReleaseBit) != 0;
  const auto make = static_cast<std::uint8_t>(byte & 0x7Fu);

  // Modifiers change state and give no keystroke.
  if (make == kScanCtrl) {
    // The prefix is not tested, so left and right Ctrl share this flag.
    ctrl = !release;
    return;
  }
  if (make == kScanAlt) {
    alt = !release;
    return;
  }
  if (!extended && make == kScanLeftShift) {
    leftShift = !release;
    return;
  }
  if (!extended && make == kScanRightShift) {
    rightShift = !release;
    return;
  }
  // Releases matter only to the modifiers above, so this test has to follow them.
  if (release) return;

  if (extended && make == kScanBreak) {
    // Ctrl+Break: the BIOS empties its ring, stores 0000h and raises the break.
    if (ctrl) {
      // Emptying first also guarantees room, so this Store cannot drop the word.
      head = tail = 0;
      Store(0x0000);
      breakRaised = true;
    }
    return;
  }
  if (extended) {
    // Arrows, Insert, Delete, Home, End, Page keys and keypad Enter and slash.
    if (make == 0x1C) {
      Store(Keystroke(0x1C, 13));
    } else if (make == 0x35) {
      Store(Keystroke(0x35, '/'));
    } else {
      Store(Keystroke(make, 0));
    }
    return;
  }
  const bool shift = leftShift || rightShift;
  if (make >= 0x3B && make <= 0x44) {  // F1-F10
    std::uint8_t scan = make;
    // Alt wins over Ctrl, and Ctrl over Shift; Alt+F1 gives 3Bh + 2Dh = 68h.
    if (alt) {
      scan = static_cast<std::uint8_t>(make + 0x2D);  // 68h-71h
    } else if (ctrl) {
      scan = static_cast<std::uint8_t>(make + 0x23);  // 5Eh-67h
    } else if (shift) {
      scan = static_cast<std::uint8_t>(make + 0x19);  // 54h-5Dh
    }
    Store(Keystroke(scan, 0));
    return;
  }
  if (make == 0x57 || make == 0x58) {  // F11, F12 as the enhanced BIOS keeps them
    Store(Keystroke(static_cast<std::uint8_t>(make + 0x2E), 0));
    return;
  }
  if (make >= 0x47 && make <= 0x53) {  // keypad, taken as the cursor keys
    Store(Keystroke(make, 0));
    return;
  }
  // Guards the table, whose last make code is 39h (space); higher codes that get this far give no
  // keystroke.
  if (make >= sizeof kChars / sizeof kChars[0]) return;
  const KeyChars chars = kChars[make];
  char c = shift ? chars.shifted : chars.plain;
  if (alt) {
    Store(Keystroke(make, 0));
    return;
  }
  if (ctrl) {
    if (c >= 'a' && c <= 'z') {
      // Letters map to 1-26 whether or not Shift is held: Ctrl+C stores 2E03h.
      c = static_cast<char>(c - 'a' + 1);
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 1);
    } else if (make == 0x0E) {
      c = 0x7F;
    } else if (make == 0x1C) {
      c = 0x0A;
    } else {
      return;  // no Ctrl form
    }
    Store(Keystroke(make, static_cast<std::uint8_t>(c)));
    if (make == kScanC) breakRaised = true;  // DOS sees Ctrl+C as a break too
    return;
  }
  // Zero in the table means no character; Tab is let through because its shifted entry is zero,
  // yet Shift+Tab has a keystroke.
  if (c == 0 && make != 0x0F) return;
  if (make == 0x0F && shift) {
    Store(Keystroke(0x0F, 0));  // Shift+Tab
    return;
  }
  Store(Keystroke(make, static_cast<std::uint8_t>(c)));
}

void PressKey(Keyboard& keyboard, std::uint8_t make, bool extended) {
  if (extended) keyboard.Deliver(kExtendedPrefix);
  keyboard.Deliver(make);
}

void ReleaseKey(Keyboard& keyboard, std::uint8_t make, bool extended) {
  if (extended) keyboard.Deliver(kExtendedPrefix);
  keyboard.Deliver(static_cast<std::uint8_t>(make | kReleaseBit));
}

void PressKey(KeyboardInput& keyboard, std::uint8_t make, bool extended) {
  if (extended) keyboard.Deliver(kExtendedPrefix);
  keyboard.Deliver(make);
}

void ReleaseKey(KeyboardInput& keyboard, std::uint8_t make, bool extended) {
  if (extended) keyboard.Deliver(kExtendedPrefix);
  keyboard.Deliver(static_cast<std::uint8_t>(make | kReleaseBit));
}

std::vector<std::uint16_t> KeyboardPort::PendingKeystrokes() const {
  std::vector<std::uint16_t> keystrokes;
  // Stops at the tail, wrapping as Take does: head 14 and tail 1 visit 14, 15 and 0.
  for (std::size_t i = keyboard_.head; i != keyboard_.tail; i = (i + 1) % kBiosRingWords) {
    keystrokes.push_back(keyboard_.ring[i]);
  }
  return keystrokes;
}

}  // namespace pc
