/*
 * Turns the bytes read from the terminal into key events and into facts about the terminal, such
 * as its attributes and version. Feed adds bytes to pending_, and Decode takes them off the front
 * one key or sequence at a time through DecodeAt, which hands longer sequences to DecodeCsi and
 * DecodeDcs and single characters to DecodeByte. A sequence still unfinished stays in pending_
 * until more bytes come or Expire forces a reading. Keys go out through Emitter as USB usages. The
 * kitty flags learnt from a reply change how later keys are read.
 */
#include "frontend/terminal/key_decoder.h"

#include <array>
#include <utility>

namespace host::term {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint16_t kUsbEsc = 0x29;
constexpr std::uint16_t kUsbEnterKey = 0x28;
constexpr std::uint16_t kUsbBackspace = 0x2A;
constexpr std::uint16_t kUsbTab = 0x2B;
constexpr std::uint16_t kUsbSpace = 0x2C;
constexpr std::uint16_t kUsbCtrl = 0xE0;
constexpr std::uint16_t kUsbShift = 0xE1;
constexpr std::uint16_t kUsbAlt = 0xE2;
constexpr std::uint16_t kUsbZ = 0x1D;

// kTap is a key whose release will not be reported, so Emitter sends the press and the release
// together.
enum class Event { kTap, kPress, kRepeat, kRelease };

// Usage 0 means no key; Emitter::Key drops it.
struct CharKey {
  std::uint16_t usage = 0;
  bool shift = false;
};

// A character as a US keyboard types it.
CharKey KeyOfChar(std::uint32_t c) {
  // USB usages run in alphabetical order from 0x04, so 'c' is 0x06, and 'C' is the same key with
  // Shift.
  if (c >= 'a' && c <= 'z') return {static_cast<std::uint16_t>(0x04u + (c - 'a')), false};
  if (c >= 'A' && c <= 'Z') return {static_cast<std::uint16_t>(0x04u + (c - 'A')), true};
  if (c >= '1' && c <= '9') return {static_cast<std::uint16_t>(0x1Eu + (c - '1')), false};
  // The last three entries are control bytes that DecodeByte sends with Ctrl added: 0x1C is Ctrl
  // with the backslash key.
  static constexpr std::array<std::pair<char, CharKey>, 43> kSymbols{{
      {'0', {0x27, false}},
      {' ', {0x2C, false}},
      {'-', {0x2D, false}},
      {'=', {0x2E, false}},
      {'[', {0x2F, false}},
      {']', {0x30, false}},
      {'\\', {0x31, false}},
      {';', {0x33, false}},
      {'\'', {0x34, false}},
      {'`', {0x35, false}},
      {',', {0x36, false}},
      {'.', {0x37, false}},
      {'/', {0x38, false}},
      {'!', {0x1E, true}},
      {'@', {0x1F, true}},
      {'#', {0x20, true}},
      {'$', {0x21, true}},
      {'%', {0x22, true}},
      {'^', {0x23, true}},
      {'&', {0x24, true}},
      {'*', {0x25, true}},
      {'(', {0x26, true}},
      {')', {0x27, true}},
      {'_', {0x2D, true}},
      {'+', {0x2E, true}},
      {'{', {0x2F, true}},
      {'}', {0x30, true}},
      {'|', {0x31, true}},
      {':', {0x33, true}},
      {'"', {0x34, true}},
      {'~', {0x35, true}},
      {'<', {0x36, true}},
      {'>', {0x37, true}},
      {'?', {0x38, true}},
      {'\t', {kUsbTab, false}},
      {'\r', {kUsbEnterKey, false}},
      {'\n', {kUsbEnterKey, false}},
      {'\x7f', {kUsbBackspace, false}},
      {'\b', {kUsbBackspace, false}},
      {'\x1b', {kUsbEsc, false}},
      {'\x1c', {0x31, false}},
      {'\x1d', {0x30, false}},
      {'\x1f', {0x2D, false}},
  }};
  for (const auto& [ch, key] : kSymbols) {
    if (static_cast<std::uint32_t>(static_cast<unsigned char>(ch)) == c) return key;
  }
  return {};
}

// Kitty's codes for keys that have no character, in its private-use range.
std::uint16_t KeyOfKittyCode(std::uint32_t code) {
  static constexpr std::array<std::pair<std::uint32_t, std::uint16_t>, 38> kKeys{{
      {57358, 0x39}, {57359, 0x47}, {57360, 0x53}, {57361, 0x46}, {57362, 0x48}, {57363, 0x65},
      {57399, 0x62}, {57400, 0x59}, {57401, 0x5A}, {57402, 0x5B}, {57403, 0x5C}, {57404, 0x5D},
      {57405, 0x5E}, {57406, 0x5F}, {57407, 0x60}, {57408, 0x61}, {57409, 0x63}, {57410, 0x54},
      {57411, 0x55}, {57412, 0x56}, {57413, 0x57}, {57414, 0x58}, {57417, 0x5C}, {57418, 0x5E},
      {57419, 0x60}, {57420, 0x5A}, {57421, 0x61}, {57422, 0x5B}, {57423, 0x5F}, {57424, 0x59},
      {57425, 0x62}, {57426, 0x63}, {57427, 0x5D}, {57441, 0xE1}, {57442, 0xE0}, {57443, 0xE2},
      {57447, 0xE5}, {57448, 0xE4},
  }};
  if (code == 57449) return 0xE6;
  for (const auto& [kitty, usage] : kKeys) {
    if (kitty == code) return usage;
  }
  // Only the key is kept here, not its Shift: modifiers come from the sequence's own field.
  if (code < 0x80u) return KeyOfChar(code).usage;
  return 0;
}

// The key of "CSI n ~".
std::uint16_t KeyOfTilde(std::uint32_t n) {
  // The numbering skips 16 and 22, so the function keys need separate ranges: 15 gives 0x3E (F5)
  // and 17 gives 0x3F (F6).
  switch (n) {
    case 1:
    case 7:
      return 0x4A;  // Home
    case 2:
      return 0x49;  // Insert
    case 3:
      return 0x4C;  // Delete
    case 4:
    case 8:
      return 0x4D;  // End
    case 5:
      return 0x4B;  // Page Up
    case 6:
      return 0x4E;  // Page Down
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return static_cast<std::uint16_t>(0x3Au + (n - 11u));  // F1-F5
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return static_cast<std::uint16_t>(0x3Fu + (n - 17u));  // F6-F10
    case 23:
      return 0x44;  // F11
    case 24:
      return 0x45;  // F12
    case 29:
      return 0x65;  // Menu
    default:
      return 0;
  }
}

// The key of "CSI 1;m X" and "ESC O X".
std::uint16_t KeyOfLetter(std::uint8_t final) {
  // A to D are the arrows up, down, right and left; H is Home and F is End. P to S are F1 to F4,
  // so 'R' gives 0x3C.
  switch (final) {
    case 'A':
      return 0x52;
    case 'B':
      return 0x51;
    case 'C':
      return 0x4F;
    case 'D':
      return 0x50;
    case 'H':
      return 0x4A;
    case 'F':
      return 0x4D;
    case 'E':
      return 0x5D;  // keypad 5
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return static_cast<std::uint16_t>(0x3Au + (final - 'P'));
    case 'M':
      return 0x58;  // keypad Enter
    default:
      return 0;
  }
}

// Keypad keys in application mode, "ESC O j" to "ESC O y".
std::uint16_t KeyOfKeypad(std::uint8_t final) {
  static constexpr std::array<std::uint16_t, 16> kPad = {
      0x55, 0x57, 0,    0x56, 0x63, 0x54,                          // j k l m n o: * + , - . /
      0x62, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61,  // p-y: 0-9
  };
  if (final >= 'j' && final <= 'y') return kPad[final - 'j'];
  return 0;
}

// Writes one key as a run of events in the order a keyboard would make them. Ctrl+C as a tap
// becomes Ctrl down, C down, C up, Ctrl up. Where the terminal reports modifier keys by
// themselves, presses and releases are sent without made-up modifier events.
class Emitter {
 public:
  Emitter(TerminalInput& out, bool modifiersReported)
      : out_(out), modifiersReported_(modifiersReported) {}

  void Key(std::uint16_t usage, unsigned modifiers, Event event) {
    if (usage == 0) return;
    const bool ctrl = (modifiers & kCtrl) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    // With Alt held as well, the key goes to the PC like any other.
    if (usage == kUsbZ && ctrl && !alt) {
      // Ctrl+Z suspends the run: neither its press nor its release is the PC's.
      if (event != Event::kRelease) out_.suspend = true;
      return;
    }
    // A tap needs its modifiers made up even when they are reported, as it stands for the whole
    // keystroke.
    const bool synthesise = event == Event::kTap || !modifiersReported_;
    const bool down = event != Event::kRelease;
    if (synthesise && down) Modifiers(modifiers, true);
    if (down) Push(usage, true, ctrl, alt);
    if (event == Event::kTap || event == Event::kRelease) Push(usage, false, ctrl, alt);
    // After a press or repeat the modifiers stay down; the key's release lets them go.
    if (synthesise && event != Event::kPress && event != Event::kRepeat) {
      Modifiers(modifiers, false);
    }
  }

 private:
  void Modifiers(unsigned modifiers, bool pressed) {
    // Pressed in this order and released in reverse, so the modifiers nest around the key. The
    // ctrl and alt flags on each event describe the whole combination, even on the modifiers' own
    // events.
    const std::array<std::pair<unsigned, std::uint16_t>, 3> order{
        {{kCtrl, kUsbCtrl}, {kShift, kUsbShift}, {kAlt, kUsbAlt}}};
    const bool ctrl = (modifiers & kCtrl) != 0;
    const bool alt = (modifiers & kAlt) != 0;
    if (pressed) {
      for (const auto& [bit, usage] : order) {
        if ((modifiers & bit) != 0) Push(usage, true, ctrl, alt);
      }
    } else {
      for (auto it = order.rbegin(); it != order.rend(); ++it) {
        if ((modifiers & it->first) != 0) Push(it->second, false, ctrl, alt);
      }
    }
  }
  void Push(std::uint16_t usage, bool pressed, bool ctrl, bool alt) {
    keys::KeyEvent event;
    event.usage = usage;
    event.pressed = pressed;
    event.ctrl = ctrl;
    event.alt = alt;
    out_.keys.push_back(event);
  }

  TerminalInput& out_;
  bool modifiersReported_;
};

// "1;5:3" is stored as field[0] = {1}, field[1] = {5, 3}, parts = {1, 2}, fields = 2 and all = {1,
// 5}.
struct Params {
  char prefix = 0;  // '?', '>', '<' or '=' before the numbers
  // Up to four ';' fields of up to three ':' parts; absent parts are 0.
  std::array<std::array<std::uint32_t, 3>, 4> field{};
  std::array<std::size_t, 4> parts{};
  std::size_t fields = 0;
  std::vector<std::uint32_t> all;  // every first part, for the attribute list
};

Params ParseParams(std::string_view text) {
  Params params;
  if (!text.empty() && (text[0] == '?' || text[0] == '>' || text[0] == '<' || text[0] == '=')) {
    params.prefix = text[0];
    text.remove_prefix(1);
  }
  std::size_t field = 0;
  std::size_t part = 0;
  std::uint32_t value = 0;
  bool any = false;
  const auto store = [&] {
    // Fields past the fourth and parts past the third are not stored here, but `all` still takes
    // each field's first part, as attribute lists can be longer.
    if (field < params.field.size() && part < 3) {
      params.field[field][part] = value;
      params.parts[field] = part + 1u;
    }
    if (part == 0) params.all.push_back(value);
    value = 0;
  };
  for (const char c : text) {
    any = true;
    if (c >= '0' && c <= '9') {
      // Further digits are ignored from 100,000,000 on, so the value never passes 999,999,999 and
      // cannot overflow.
      if (value < 100'000'000u) value = value * 10u + static_cast<std::uint32_t>(c - '0');
    } else if (c == ':') {
      store();
      ++part;
    } else if (c == ';') {
      store();
      ++field;
      part = 0;
    }
  }
  if (any) {
    store();
    // This counts fields beyond the four stored, so it is no bound for indexing field[]. Empty
    // text leaves it 0.
    params.fields = field + 1u;
  }
  return params;
}

// The modifier bits and event type of a "mods:event" field.
std::pair<unsigned, Event> ModifiersOf(const Params& params, std::size_t field, bool typed) {
  if (field >= params.fields) return {0u, typed ? Event::kPress : Event::kTap};
  const std::uint32_t mods = params.field[field][0];
  // The number sent is one more than the modifier bits: 5 gives 4, which is Ctrl. The mask drops
  // higher bits, such as the lock keys.
  const unsigned bits = mods > 0 ? static_cast<unsigned>((mods - 1u) & 0x07u) : 0u;
  if (params.parts[field] < 2) return {bits, typed ? Event::kPress : Event::kTap};
  switch (params.field[field][1]) {
    case 2:
      return {bits, Event::kRepeat};
    case 3:
      return {bits, Event::kRelease};
    default:
      return {bits, Event::kPress};
  }
}

}  // namespace

void KeyDecoder::Feed(std::string_view bytes, std::uint64_t nowNs, TerminalInput& out) {
  // The wait is counted from the oldest bytes held, so later bytes that do not complete a sequence
  // do not extend it.
  if (pending_.empty()) pendingSince_ = nowNs;
  pending_.append(bytes);
  Decode(false, nowNs, out);
}

void KeyDecoder::Expire(std::uint64_t nowNs, TerminalInput& out) {
  // The subtraction is unsigned, so nowNs must come from Feed's clock and not be earlier than
  // pendingSince_.
  if (pending_.empty() || nowNs - pendingSince_ < kEscTimeoutNs) return;
  Decode(true, nowNs, out);
}

// When Expire will next have something to do; empty when no bytes are held.
std::optional<std::uint64_t> KeyDecoder::Deadline() const {
  if (pending_.empty()) return std::nullopt;
  return pendingSince_ + kEscTimeoutNs;
}

void KeyDecoder::Decode(bool final, std::uint64_t nowNs, TerminalInput& out) {
  std::size_t pos = 0;
  while (pos < pending_.size()) {
    const std::size_t used = DecodeAt(pos, final, out);
    // Zero means the sequence at pos is unfinished: it and all after it stay for the next call.
    if (used == 0) break;
    pos += used;
  }
  if (pos != 0) {
    pending_.erase(0, pos);
    // What remains starts a new sequence, so its wait starts anew.
    pendingSince_ = nowNs;
  }
}

// Returns the number of bytes used, or 0 when more are needed. With `final` set it must settle on
// a reading, so held bytes cannot block the input.
std::size_t KeyDecoder::DecodeAt(std::size_t pos, bool final, TerminalInput& out) {
  Emitter emit(out, (kittyFlags_ & 8u) != 0);
  const auto byte = static_cast<std::uint8_t>(pending_[pos]);
  if (byte != kEsc) {
    DecodeByte(byte, 0, out);
    return 1;
  }
  if (pos + 1u >= pending_.size()) {
    // A lone ESC may be the Escape key or the start of a sequence; only the timeout tells them
    // apart.
    if (!final) return 0;
    emit.Key(kUsbEsc, 0, Event::kTap);
    return 1;
  }
  const auto next = static_cast<std::uint8_t>(pending_[pos + 1u]);
  if (next == '[') {
    const std::size_t used = DecodeCsi(pos, out);
    if (used != 0 || !final) return used;
    // Only the ESC is used up; Decode then reads the '[' as a typed character.
    emit.Key(kUsbEsc, 0, Event::kTap);
    return 1;
  }
  if (next == 'P') {
    const std::size_t used = DecodeDcs(pos, out);
    if (used != 0 || !final) return used;
    DecodeByte(next, kAlt, out);  // Alt+Shift+P
    return 2;
  }
  if (next == 'O') {
    if (pos + 2u >= pending_.size()) {
      if (!final) return 0;
      DecodeByte(next, kAlt, out);  // Alt+Shift+O
      return 2;
    }
    const auto key = static_cast<std::uint8_t>(pending_[pos + 2u]);
    // A letter in neither table gives usage 0, so all three bytes are dropped without a key.
    const std::uint16_t usage = KeyOfLetter(key) != 0 ? KeyOfLetter(key) : KeyOfKeypad(key);
    emit.Key(usage, 0, Event::kTap);
    return 3;
  }
  // The second ESC is left in place, as it may begin a sequence: ESC ESC [ A is Escape, then the
  // up arrow.
  if (next == kEsc) {
    emit.Key(kUsbEsc, 0, Event::kTap);
    return 1;
  }
  // ESC before a character is how terminals send Alt: ESC x is Alt+X.
  DecodeByte(next, kAlt, out);
  return 2;
}

std::size_t KeyDecoder::DecodeCsi(std::size_t pos, TerminalInput& out) {
  constexpr std::size_t kLongest = 64;
  std::size_t end = pos + 2u;
  while (end < pending_.size()) {
    const auto c = static_cast<std::uint8_t>(pending_[end]);
    // Parameter and intermediate bytes lie in this range; the first byte outside it ends the
    // sequence. In ESC [ 1 ; 5 A that is the 'A', with "1;5" as parameters and 6 bytes used.
    if (c < 0x20u || c > 0x3Fu) break;
    ++end;
  }
  if (end >= pending_.size()) {
    // Unfinished; a run-away one is dropped rather than kept for ever.
    return end - pos > kLongest ? end - pos : 0;
  }
  const auto final = static_cast<std::uint8_t>(pending_[end]);
  const std::size_t used = end + 1u - pos;
  if (final < 0x40u || final > 0x7Eu) return used;  // not a sequence: dropped
  const Params params = ParseParams(std::string_view(pending_).substr(pos + 2u, end - pos - 2u));
  if (params.prefix == '?') {
    if (final == 'u') {
      // Kept for later calls: bit 2 makes keys carry event types, bit 8 means modifier keys are
      // reported by themselves.
      kittyFlags_ = params.field[0][0];
      out.kittyFlags = kittyFlags_;
    } else if (final == 'y' && params.field[0][0] == 2026u) {
      // DECRPM: 1 set, 2 reset, 3 and 4 permanent, 0 unknown.
      const std::uint32_t state = params.field[1][0];
      // Only a mode that can be switched is of use, so the permanent states count as no support.
      out.synchronized = state == 1u || state == 2u;
    } else if (final == 'c') {
      out.deviceAttributes = true;
      ++out.answers;
      // The first number is the terminal's class, not an attribute, so "?62;4c" reports sixel by
      // its second number.
      for (std::size_t i = 1; i < params.all.size(); ++i) {
        if (params.all[i] == 4u) out.sixel = true;
      }
    }
    return used;
  }
  // Other prefixed sequences are replies, not keys, and are passed over.
  if (params.prefix != 0) return used;
  const bool typed = (kittyFlags_ & 2u) != 0;
  Emitter emit(out, (kittyFlags_ & 8u) != 0);
  if (final == 'u') {
    const auto [modifiers, event] = ModifiersOf(params, 1, typed);
    std::uint32_t code = params.field[0][0];
    unsigned bits = modifiers;
    // An upper-case code becomes its lower-case key plus Shift, since KeyOfKittyCode returns no
    // Shift.
    if (code >= 'A' && code <= 'Z') {
      code += 'a' - 'A';
      bits |= kShift;
    }
    emit.Key(KeyOfKittyCode(code), bits, event);
  } else if (final == '~') {
    const auto [modifiers, event] = ModifiersOf(params, 1, typed);
    emit.Key(KeyOfTilde(params.field[0][0]), modifiers, event);
  } else if (final == 'Z') {
    // Back-tab has its own final letter, so Shift is added here rather than read from a field.
    emit.Key(kUsbTab, kShift, Event::kTap);
  } else {
    // With event types on, "1;5:3" before 'A' is the release of Ctrl+Up.
    const auto [modifiers, event] = ModifiersOf(params, 1, typed);
    emit.Key(KeyOfLetter(final), modifiers, event);
  }
  return used;
}

std::size_t KeyDecoder::DecodeDcs(std::size_t pos, TerminalInput& out) {
  // A reply string, DCS ... ST; one that runs on is dropped once past the longest.
  constexpr std::size_t kLongest = 256;
  const std::size_t end = pending_.find("\x1b\\", pos + 2u);
  if (end == std::string::npos) {
    const std::size_t length = pending_.size() - pos;
    // Unfinished: more may come. Once Expire says nothing more did, the
    // caller takes ESC P as Alt+Shift+P.
    return length > kLongest ? length : 0;
  }
  const std::string_view body = std::string_view(pending_).substr(pos + 2u, end - pos - 2u);
  // This prefix marks a terminal's version reply; the text after it is kept. Other reply strings
  // are used up silently.
  if (body.size() >= 2u && body[0] == '>' && body[1] == '|') {
    out.versions.emplace_back(body.substr(2));
  }
  return end + 2u - pos;
}

void KeyDecoder::DecodeByte(std::uint8_t byte, unsigned modifiers, TerminalInput& out) {
  Emitter emit(out, false);
  if (byte >= 0x80u) return;  // beyond ASCII: no key of the PC's keyboard
  // Ctrl+Space arrives as a zero byte.
  if (byte == 0x00u) {
    emit.Key(kUsbSpace, modifiers | kCtrl, Event::kTap);
    return;
  }
  // Ctrl with a letter arrives as the letter's place in the alphabet: 0x03 is Ctrl+C, usage 0x06.
  // Tab, Enter, line feed and backspace share bytes with Ctrl+I, M, J and H, and are taken as the
  // named keys.
  if (byte >= 0x01u && byte <= 0x1Au && byte != '\t' && byte != '\r' && byte != '\n' &&
      byte != '\b') {
    emit.Key(static_cast<std::uint16_t>(0x04u + (byte - 1u)), modifiers | kCtrl, Event::kTap);
    return;
  }
  if (byte == 0x1Cu || byte == 0x1Du || byte == 0x1Fu) {
    modifiers |= kCtrl;
  } else if (byte == 0x1Eu) {
    emit.Key(0x23, modifiers | kCtrl, Event::kTap);  // Ctrl+6
    return;
  }
  const CharKey key = KeyOfChar(byte);
  // Shift implied by the character joins the caller's modifiers: 'P' with Alt is sent as
  // Alt+Shift+P.
  emit.Key(key.usage, modifiers | (key.shift ? kShift : 0u), Event::kTap);
}

}  // namespace host::term
