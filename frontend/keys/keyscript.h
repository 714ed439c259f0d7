// Scripted key events for unattended runs.
//
// A script is a list of events separated by spaces, commas or semicolons. Each
// event is WHEN:ACTION.
//   WHEN   a frame number: the event happens after that frame has been
//          presented and before its Esc test; 0 means typed ahead, before the
//          first frame. Or "wait": when the program waits for a keystroke and
//          the BIOS ring is empty (events are taken one per wait).
//   ACTION KEY     tap the key, as a person does while frame N shows: it goes
//                  down after the frame's Esc test and comes up after the next
//                  one, so exactly one test (frame N + 1's) sees it. At
//                  "wait", a press and its release at once.
//          +KEY    press (make code, and a keystroke into the BIOS ring)
//          -KEY    release (break code)
//          *KEY    typematic repeat (the make code again, another keystroke)
//          #HH     the byte HH (two hex digits) at port 60h, latched without
//                  running the BIOS handler, as when the keyboard interrupt
//                  is missed: no keystroke is queued
//   KEY    a key name (kKeyNames) or a chord joined by '+', such as ctrl+c or
//          ctrl+break, pressed in order and released in reverse order.
// Example: "0:a 5:+esc 5:-esc 9:ctrl+break".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/platform/result.h"

namespace host::keys {

struct ScriptEvent {
  std::uint64_t frame = 0;
  bool atWait = false;
  // After the frame's Esc test rather than before it: the host types these
  // just before the next frame's own events.
  bool afterTest = false;
  bool raw = false;                 // latched at port 60h only
  std::vector<std::uint8_t> bytes;  // delivered by the keyboard controller in order
};

struct KeyScript {
  std::vector<ScriptEvent> events;  // in script order
};

// The script `text` writes, or a usage error naming the event at fault.
Result<KeyScript> ParseKeyScript(std::string_view text);

}  // namespace host::keys
