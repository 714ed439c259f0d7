// Key events from the bytes a terminal sends, as USB HID usages with press
// and release, for the key router (frontend/keys) to turn into set-1 codes.
//
// A legacy terminal sends characters and escape sequences for presses only:
// each becomes a tap, the modifiers it implies pressed around it (Ctrl+C is
// Ctrl down, C down, C up, Ctrl up), and the tap hold-back keeps the key
// down for the program's next look. With the kitty keyboard protocol's
// event types (CSI > 11 u: disambiguated keys, event types, every key as an
// escape code) presses and releases are real, modifiers included.
//
// A lone Esc byte may be the start of a sequence: it is an Esc key only when
// nothing follows within kEscTimeoutNs (the kitty protocol sends Esc as
// CSI 27 u, which needs no wait). Ctrl+Z asks for a suspend instead of
// reaching the PC; Ctrl+C is a key like any other (raw mode has no signals).
// Replies to the terminal queries (CSI ? flags u, device attributes, DECRQM,
// XTVERSION's DCS string) are reported and never taken for keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/keys/key_router.h"

namespace host::term {

// Sent once at the start: push kitty flags 1|2|8, then ask for the flags in
// force, whether synchronized output (mode 2026) is known (DECRQM), the
// terminal's name and version (XTVERSION), and last for the device attributes,
// which every terminal answers: its answer comes after any other. A terminal
// ignores what it does not know.
inline constexpr std::string_view kKeyboardQuery = "\x1b[>11u\x1b[?u\x1b[?2026$p\x1b[>0q\x1b[c";
// Under tmux: XTVERSION and the device attributes wrapped in tmux's
// passthrough, which only the terminal outside answers, and only when tmux
// lets the passthrough through (allow-passthrough on).
inline constexpr std::string_view kPassthroughQuery = "\x1bPtmux;\x1b\x1b[>0q\x1b\x1b[c\x1b\\";
// Asks for the device attributes only: the round trip after each frame.
inline constexpr std::string_view kAttributesQuery = "\x1b[c";
// Undoes the push.
inline constexpr std::string_view kKeyboardRestore = "\x1b[<u";

struct TerminalInput {
  std::vector<keys::KeyEvent> keys;
  bool suspend = false;                     // Ctrl+Z
  std::optional<std::uint32_t> kittyFlags;  // the reply to CSI ? u
  bool deviceAttributes = false;            // the reply to CSI c arrived
  std::uint32_t answers = 0;                // ... this many times
  bool sixel = false;                       // ... and it lists sixel graphics
  std::optional<bool> synchronized;         // the reply to DECRQM 2026: known or not
  std::vector<std::string> versions;        // replies to XTVERSION ("tmux 3.3a")
};

class KeyDecoder {
 public:
  static constexpr std::uint64_t kEscTimeoutNs = 30'000'000;

  // Decodes what is complete of the bytes so far; an unfinished escape
  // sequence waits for more bytes or for Expire.
  void Feed(std::string_view bytes, std::uint64_t nowNs, TerminalInput& out);
  // Resolves a waiting Esc whose time is up: the Esc key, and whatever
  // followed it taken as keys.
  void Expire(std::uint64_t nowNs, TerminalInput& out);
  // When Expire has something to do, if ever.
  std::optional<std::uint64_t> Deadline() const;

 private:
  void Decode(bool final, std::uint64_t nowNs, TerminalInput& out);
  // Decodes one item at pending_[pos]; returns its length, or 0 when it is
  // an unfinished sequence.
  std::size_t DecodeAt(std::size_t pos, bool final, TerminalInput& out);
  std::size_t DecodeCsi(std::size_t pos, TerminalInput& out);
  std::size_t DecodeDcs(std::size_t pos, TerminalInput& out);
  void DecodeByte(std::uint8_t byte, unsigned modifiers, TerminalInput& out);

  std::string pending_;
  std::uint64_t pendingSince_ = 0;
  std::uint32_t kittyFlags_ = 0;  // as the terminal last reported them
};

// Modifier bits as the terminals number them (their parameter minus one).
inline constexpr unsigned kShift = 1u;
inline constexpr unsigned kAlt = 2u;
inline constexpr unsigned kCtrl = 4u;

}  // namespace host::term
