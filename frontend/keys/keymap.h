// The physical keys of a modern keyboard, as USB HID usage IDs (which is what
// SDL scancodes are) or as the browser's KeyboardEvent.code names, mapped to
// the set-1 make codes that the PC's keyboard controller delivers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "frontend/keys/keynames.h"

namespace host {

// The set-1 code of a USB HID usage ID (keyboard page), if the PC has that key.
std::optional<KeyCode> Set1FromUsbUsage(std::uint16_t usage);
// The USB HID usage ID of a KeyboardEvent.code name such as "KeyA" or "Escape".
std::optional<std::uint16_t> UsbUsageFromDomCode(std::string_view code);

// USB usages of the keys the front ends treat specially.
inline constexpr std::uint16_t kUsbPause = 0x48;
inline constexpr std::uint16_t kUsbEnter = 0x28;
inline constexpr std::uint16_t kUsbF5 = 0x3E;
inline constexpr std::uint16_t kUsbF7 = 0x40;

}  // namespace host
