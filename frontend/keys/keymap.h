// The one key table: every key of a 102-key PC keyboard with the name the key
// script knows it by, its USB HID usage ID (which is what SDL scancodes are),
// the browser's KeyboardEvent.code and the set-1 make code that the PC's
// keyboard controller delivers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace host::keys {

struct KeyCode {
  std::uint8_t make;
  bool extended;  // sent after an E0h prefix
  bool operator==(const KeyCode&) const = default;
};

struct Key {
  // "esc", "a"-"z", "0"-"9", "enter", "space", "backspace", "tab", "up",
  // "down", "left", "right", "f1"-"f12", "ctrl", "shift", "alt", "break" and a
  // few more; empty for keys the key script does not name (the keypad, the
  // right-hand modifiers, punctuation).
  std::string_view name;
  std::uint16_t usage;
  std::string_view domCode;
  KeyCode set1;
};

// Every key, in USB usage order.
std::span<const Key> Keys();

// The set-1 code of a key script name.
std::optional<KeyCode> KeyByName(std::string_view name);
// Every key script name, compactly ("a-z, 0-9, f1-f12, esc, ..."), for
// messages and help.
inline constexpr std::string_view kKeyNames =
    "a-z, 0-9, f1-f12, esc, enter, space, backspace, tab, minus, equals, ctrl, shift, alt, up, "
    "down, left, right, home, end, pageup, pagedown, insert, delete, break";
// The set-1 code of a USB HID usage ID (keyboard page), if the PC has that key.
std::optional<KeyCode> Set1FromUsbUsage(std::uint16_t usage);
// The USB HID usage ID of a KeyboardEvent.code name such as "KeyA" or "Escape".
std::optional<std::uint16_t> UsbUsageFromDomCode(std::string_view code);

// USB usages of the keys the front ends treat specially.
inline constexpr std::uint16_t kUsbPause = 0x48;
inline constexpr std::uint16_t kUsbEnter = 0x28;
inline constexpr std::uint16_t kUsbF1 = 0x3A;
inline constexpr std::uint16_t kUsbF2 = 0x3B;
inline constexpr std::uint16_t kUsbF5 = 0x3E;
inline constexpr std::uint16_t kUsbF7 = 0x40;
inline constexpr std::uint16_t kUsbF8 = 0x41;
inline constexpr std::uint16_t kUsbF9 = 0x42;
inline constexpr std::uint16_t kUsbF11 = 0x44;
inline constexpr std::uint16_t kUsbF12 = 0x45;

}  // namespace host::keys
