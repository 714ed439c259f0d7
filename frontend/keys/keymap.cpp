/*
 * Answers lookups on one constant table of keys, in which a row ties together a script name, a USB
 * usage, a browser key code and a set-1 code. The three lookups walk the table from the top and
 * differ only in the column they compare and the column they hand back; a miss is an empty
 * optional, not an error. A browser key takes two steps: its code gives a usage, and that usage
 * gives the set-1 code. The table is fixed at compile time, so the calls need no order and share
 * no changing state.
 */
#include "frontend/keys/keymap.h"

#include <algorithm>

namespace host::keys {
namespace {

// The keys of a 102-key PC keyboard. Pause sends E0 46 here, the code the BIOS
// reads as Break when Ctrl is held; without Ctrl the BIOS ignores it. A key
// without a script name is still a key of the window and the page.
constexpr Key kKeys[] = {
    {"a", 0x04, "KeyA", {0x1E, false}},
    {"b", 0x05, "KeyB", {0x30, false}},
    {"c", 0x06, "KeyC", {0x2E, false}},
    {"d", 0x07, "KeyD", {0x20, false}},
    {"e", 0x08, "KeyE", {0x12, false}},
    {"f", 0x09, "KeyF", {0x21, false}},
    {"g", 0x0A, "KeyG", {0x22, false}},
    {"h", 0x0B, "KeyH", {0x23, false}},
    {"i", 0x0C, "KeyI", {0x17, false}},
    {"j", 0x0D, "KeyJ", {0x24, false}},
    {"k", 0x0E, "KeyK", {0x25, false}},
    {"l", 0x0F, "KeyL", {0x26, false}},
    {"m", 0x10, "KeyM", {0x32, false}},
    {"n", 0x11, "KeyN", {0x31, false}},
    {"o", 0x12, "KeyO", {0x18, false}},
    {"p", 0x13, "KeyP", {0x19, false}},
    {"q", 0x14, "KeyQ", {0x10, false}},
    {"r", 0x15, "KeyR", {0x13, false}},
    {"s", 0x16, "KeyS", {0x1F, false}},
    {"t", 0x17, "KeyT", {0x14, false}},
    {"u", 0x18, "KeyU", {0x16, false}},
    {"v", 0x19, "KeyV", {0x2F, false}},
    {"w", 0x1A, "KeyW", {0x11, false}},
    {"x", 0x1B, "KeyX", {0x2D, false}},
    {"y", 0x1C, "KeyY", {0x15, false}},
    {"z", 0x1D, "KeyZ", {0x2C, false}},
    {"1", 0x1E, "Digit1", {0x02, false}},
    {"2", 0x1F, "Digit2", {0x03, false}},
    {"3", 0x20, "Digit3", {0x04, false}},
    {"4", 0x21, "Digit4", {0x05, false}},
    {"5", 0x22, "Digit5", {0x06, false}},
    {"6", 0x23, "Digit6", {0x07, false}},
    {"7", 0x24, "Digit7", {0x08, false}},
    {"8", 0x25, "Digit8", {0x09, false}},
    {"9", 0x26, "Digit9", {0x0A, false}},
    {"0", 0x27, "Digit0", {0x0B, false}},
    {"enter", 0x28, "Enter", {0x1C, false}},
    {"esc", 0x29, "Escape", {0x01, false}},
    {"backspace", 0x2A, "Backspace", {0x0E, false}},
    {"tab", 0x2B, "Tab", {0x0F, false}},
    {"space", 0x2C, "Space", {0x39, false}},
    {"minus", 0x2D, "Minus", {0x0C, false}},
    {"equals", 0x2E, "Equal", {0x0D, false}},
    {"", 0x2F, "BracketLeft", {0x1A, false}},
    {"", 0x30, "BracketRight", {0x1B, false}},
    {"", 0x31, "Backslash", {0x2B, false}},
    {"", 0x33, "Semicolon", {0x27, false}},
    {"", 0x34, "Quote", {0x28, false}},
    {"", 0x35, "Backquote", {0x29, false}},
    {"", 0x36, "Comma", {0x33, false}},
    {"", 0x37, "Period", {0x34, false}},
    {"", 0x38, "Slash", {0x35, false}},
    {"", 0x39, "CapsLock", {0x3A, false}},
    {"f1", 0x3A, "F1", {0x3B, false}},
    {"f2", 0x3B, "F2", {0x3C, false}},
    {"f3", 0x3C, "F3", {0x3D, false}},
    {"f4", 0x3D, "F4", {0x3E, false}},
    {"f5", 0x3E, "F5", {0x3F, false}},
    {"f6", 0x3F, "F6", {0x40, false}},
    {"f7", 0x40, "F7", {0x41, false}},
    {"f8", 0x41, "F8", {0x42, false}},
    {"f9", 0x42, "F9", {0x43, false}},
    {"f10", 0x43, "F10", {0x44, false}},
    {"f11", 0x44, "F11", {0x57, false}},
    {"f12", 0x45, "F12", {0x58, false}},
    {"", 0x47, "ScrollLock", {0x46, false}},
    {"break", 0x48, "Pause", {0x46, true}},
    {"insert", 0x49, "Insert", {0x52, true}},
    {"home", 0x4A, "Home", {0x47, true}},
    {"pageup", 0x4B, "PageUp", {0x49, true}},
    {"delete", 0x4C, "Delete", {0x53, true}},
    {"end", 0x4D, "End", {0x4F, true}},
    {"pagedown", 0x4E, "PageDown", {0x51, true}},
    {"right", 0x4F, "ArrowRight", {0x4D, true}},
    {"left", 0x50, "ArrowLeft", {0x4B, true}},
    {"down", 0x51, "ArrowDown", {0x50, true}},
    {"up", 0x52, "ArrowUp", {0x48, true}},
    {"", 0x53, "NumLock", {0x45, false}},
    {"", 0x54, "NumpadDivide", {0x35, true}},
    {"", 0x55, "NumpadMultiply", {0x37, false}},
    {"", 0x56, "NumpadSubtract", {0x4A, false}},
    {"", 0x57, "NumpadAdd", {0x4E, false}},
    {"", 0x58, "NumpadEnter", {0x1C, true}},
    {"", 0x59, "Numpad1", {0x4F, false}},
    {"", 0x5A, "Numpad2", {0x50, false}},
    {"", 0x5B, "Numpad3", {0x51, false}},
    {"", 0x5C, "Numpad4", {0x4B, false}},
    {"", 0x5D, "Numpad5", {0x4C, false}},
    {"", 0x5E, "Numpad6", {0x4D, false}},
    {"", 0x5F, "Numpad7", {0x47, false}},
    {"", 0x60, "Numpad8", {0x48, false}},
    {"", 0x61, "Numpad9", {0x49, false}},
    {"", 0x62, "Numpad0", {0x52, false}},
    {"", 0x63, "NumpadDecimal", {0x53, false}},
    {"", 0x64, "IntlBackslash", {0x56, false}},
    {"ctrl", 0xE0, "ControlLeft", {0x1D, false}},
    {"shift", 0xE1, "ShiftLeft", {0x2A, false}},
    {"alt", 0xE2, "AltLeft", {0x38, false}},
    {"", 0xE4, "ControlRight", {0x1D, true}},
    {"", 0xE5, "ShiftRight", {0x36, false}},
    {"", 0xE6, "AltRight", {0x38, true}},
};

}  // namespace

// The span points at the static table, so it stays valid for the whole run. The rows stand in
// rising usage order, which a new row has to keep for callers of this function; the lookups below
// would work in any order.
std::span<const Key> Keys() {
  return kKeys;
}

// The match is exact and minds case: "esc" is found, "Esc" is not. Of the modifiers only the
// left-hand ones carry a name, so "ctrl" gives 1D without the prefix.
std::optional<KeyCode> KeyByName(std::string_view name) {
  // Rows without a script name hold an empty one. Without this test an empty name would match the
  // first of them, BracketLeft, and come back as 1A instead of as unknown.
  if (name.empty()) return std::nullopt;
  const auto* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                 [name](const Key& k) { return k.name == name; });
  if (key == std::end(kKeys)) return std::nullopt;
  // The whole code goes back, not just the make byte: "home" and Numpad7 share 47, and only the
  // extended flag tells them apart.
  return key->set1;
}

// The usage is compared in all its 16 bits, so 0x104 is not taken for 0x04. For example 0x52 finds
// the ArrowUp row and gives 48 with the prefix, while 0x32 and 0x46 have no row and give nothing.
std::optional<KeyCode> Set1FromUsbUsage(std::uint16_t usage) {
  const auto* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                 [usage](const Key& k) { return k.usage == usage; });
  // A miss leaves the pointer one past the last row, so it has to be tested before it is read.
  if (key == std::end(kKeys)) return std::nullopt;
  return key->set1;
}

// Yields the usage rather than the set-1 code, so a browser key can be treated like any other key
// event: "KeyA" gives 0x04, which Set1FromUsbUsage turns into 1E.
std::optional<std::uint16_t> UsbUsageFromDomCode(std::string_view code) {
  if (code.empty()) return std::nullopt;
  const auto* key = std::find_if(std::begin(kKeys), std::end(kKeys),
                                 [code](const Key& k) { return k.domCode == code; });
  // A browser code that no row lists ends here; the caller gets an empty optional and no usage
  // number stands for "none".
  if (key == std::end(kKeys)) return std::nullopt;
  return key->usage;
}

}  // namespace host::keys
