/*
 * Parses the text of a key script into events that hold ready-made controller bytes. The parser
 * cuts the text into items, reads the moment before the colon, and sends the action through
 * SplitChord, which looks up the key names, and ChordBytes, which orders their codes. Events come
 * out in script order, not sorted by frame. The first bad item ends the parse with a usage error,
 * and no part of the script is returned.
 */
#include "frontend/keys/keyscript.h"

#include <charconv>
#include <limits>

#include "frontend/keys/keymap.h"
#include "pc/keyboard.h"

namespace host::keys {
namespace {

// The largest frame number; a tap's release cannot be moved one frame beyond it.
constexpr std::uint64_t kLastFrame = std::numeric_limits<std::uint64_t>::max();

void AddKey(std::vector<std::uint8_t>& bytes, KeyCode key, bool release) {
  // The prefix goes out first and unchanged; the release bit is set in the make byte alone.
  if (key.extended) bytes.push_back(pc::kExtendedPrefix);
  bytes.push_back(static_cast<std::uint8_t>(release ? (key.make | pc::kReleaseBit) : key.make));
}

// The keys of a chord such as "esc" or "ctrl+c"; on an unknown name, that
// name in `unknown`.
bool SplitChord(std::string_view chord, std::vector<KeyCode>& keys, std::string_view& unknown) {
  // Each round takes the name before the next '+'. Success means at least one key was added, which
  // ChordBytes relies on. "ctrl+" leaves an empty last name, so it fails with `unknown` empty.
  while (true) {
    const std::size_t plus = chord.find('+');
    const std::string_view name = chord.substr(0, plus);
    const auto key = KeyByName(name);
    if (!key) {
      unknown = name;
      return false;
    }
    keys.push_back(*key);
    if (plus == std::string_view::npos) return true;
    chord.remove_prefix(plus + 1);
  }
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The controller bytes of a chord's press ('+'), release ('-') or typematic
// repeat ('*').
std::vector<std::uint8_t> ChordBytes(const std::vector<KeyCode>& keys, char action) {
  std::vector<std::uint8_t> bytes;
  if (action == '+') {
    for (const KeyCode key : keys) AddKey(bytes, key, false);
  }
  // Only the last key of a chord repeats: "*ctrl+c" sends the make code of c and not that of ctrl.
  if (action == '*') AddKey(bytes, keys.back(), false);
  if (action == '-') {
    for (auto it = keys.rbegin(); it != keys.rend(); ++it) AddKey(bytes, *it, true);
  }
  return bytes;
}

}  // namespace

Result<KeyScript> ParseKeyScript(std::string_view text) {
  KeyScript script;
  std::size_t pos = 0;
  auto isSeparator = [](char c) {
    return c == ' ' || c == ',' || c == ';' || c == '\t' || c == '\n' || c == '\r';
  };
  while (pos < text.size()) {
    if (isSeparator(text[pos])) {
      ++pos;
      continue;
    }
    std::size_t end = pos;
    while (end < text.size() && !isSeparator(text[end])) ++end;
    const std::string_view item = text.substr(pos, end - pos);
    pos = end;
    const std::string shown(item);

    // The first colon splits the item; a later one stays in the action and fails there as part of
    // a key name.
    const std::size_t colon = item.find(':');
    if (colon == std::string_view::npos) {
      return Error::Usage("key script: '" + shown + "' needs the form WHEN:ACTION");
    }
    ScriptEvent event;
    const std::string_view when = item.substr(0, colon);
    std::string_view action = item.substr(colon + 1);
    if (when == "wait") {
      event.atWait = true;
    } else {
      const auto* first = when.data();
      const auto* last = when.data() + when.size();
      const auto result = std::from_chars(first, last, event.frame);
      // The end pointer has to reach the colon, or "5x" would pass as frame 5. Signs and numbers
      // too large for 64 bits are refused as well.
      if (when.empty() || result.ec != std::errc() || result.ptr != last) {
        return Error::Usage("key script: '" + shown +
                            "' does not start with a frame number or 'wait'");
      }
    }
    if (action.empty()) {
      return Error::Usage("key script: '" + shown + "' has no key");
    }
    if (action[0] == '#') {
      // The length is tested first, so both digits exist when they are read. "#1C" becomes 1 * 16
      // + 12 = 28.
      if (action.size() != 3 || HexDigit(action[1]) < 0 || HexDigit(action[2]) < 0) {
        return Error::Usage("key script: '" + shown +
                            "' needs a raw byte as two hex digits, such as #01");
      }
      event.bytes.push_back(
          static_cast<std::uint8_t>(HexDigit(action[1]) * 16 + HexDigit(action[2])));
      event.raw = true;
    } else {
      char kind = 't';
      if (action[0] == '+' || action[0] == '-' || action[0] == '*') {
        kind = action[0];
        action.remove_prefix(1);
      }
      std::vector<KeyCode> keys;
      std::string_view unknown;
      // After its sign is removed the action can be empty, as in "5:+"; `unknown` is then empty
      // too, which selects the message about a missing key name.
      if (action.empty() || !SplitChord(action, keys, unknown)) {
        return Error::Usage(
            "key script: " +
            (unknown.empty() ? "'" + shown + "' lacks a key name"
                             : "unknown key '" + std::string(unknown) + "' in '" + shown + "'") +
            "; key names: " + std::string(kKeyNames));
      }
      if (kind == 't' && !event.atWait) {
        // A tap goes down once the program has looked at the port for this
        // frame and comes up after its next look, which alone sees it.
        event.afterTest = true;
        event.bytes = ChordBytes(keys, '+');
        // The copy is made before the press is moved into the list, and it keeps `afterTest`.
        // "9:ctrl+break" thus gives a press after frame 9's test and a release after frame 10's.
        ScriptEvent release = event;
        // Adding 1 to the last frame would wrap to 0, which means typed ahead, and the release
        // would come before its press.
        release.frame = event.frame == kLastFrame ? event.frame : event.frame + 1u;
        release.bytes = ChordBytes(keys, '-');
        script.events.push_back(std::move(event));
        script.events.push_back(std::move(release));
        continue;
      }
      // Waiting, the program reads the BIOS ring, not the port: a tap there
      // is a press and its release at once.
      event.bytes = ChordBytes(keys, kind == 't' ? '+' : kind);
      // Both halves go into one event because KeyScriptPart stops delivering once a keystroke is
      // pending; a separate release would be left for a later wait.
      if (kind == 't') {
        const std::vector<std::uint8_t> up = ChordBytes(keys, '-');
        event.bytes.insert(event.bytes.end(), up.begin(), up.end());
      }
    }
    script.events.push_back(std::move(event));
  }
  return script;
}

}  // namespace host::keys
