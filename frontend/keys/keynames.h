// Names of keys as the key script and the front ends know them, with their
// set-1 make codes.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host {

struct KeyCode {
  std::uint8_t make;
  bool extended;  // sent after an E0h prefix
  bool operator==(const KeyCode&) const = default;
};

// "esc", "a"-"z", "0"-"9", "enter", "space", "backspace", "tab", "up", "down",
// "left", "right", "f1"-"f12", "ctrl", "shift", "alt", "break" and a few more.
std::optional<KeyCode> KeyByName(std::string_view name);

}  // namespace host
