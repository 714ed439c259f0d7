/*
 * Plays a key script into the keyboard through two independent cursors, one over the frame events
 * sorted by frame, the other over the whole script in its own order for the 'wait' events. Started
 * must come first: it sets the keyboard and rewinds both.
 */
#include "frontend/core/key_script_part.h"

#include <algorithm>

namespace host {

KeyScriptPart::KeyScriptPart(const KeyScript& script) : script_(script) {
  for (const ScriptEvent& event : script_.events) {
    if (!event.atWait) frameEvents_.push_back(&event);
  }
  // Stable, so events for the same frame keep their script order.
  std::stable_sort(frameEvents_.begin(), frameEvents_.end(),
                   [](const ScriptEvent* a, const ScriptEvent* b) { return a->frame < b->frame; });
}

void KeyScriptPart::Deliver(const ScriptEvent& event) {
  for (const std::uint8_t byte : event.bytes) {
    if (event.raw) {
      keyboard_->SetLatch(byte);
    } else {
      keyboard_->Deliver(byte);
    }
  }
}

void KeyScriptPart::Started(pc::KeyboardInput& keyboard, const pc::Screen& /*screen*/) {
  keyboard_ = &keyboard;
  nextEvent_ = 0;
  nextWaitEvent_ = 0;
  while (nextEvent_ < frameEvents_.size() && frameEvents_[nextEvent_]->frame == 0) {
    Deliver(*frameEvents_[nextEvent_++]);
  }
}

Request KeyScriptPart::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  while (nextEvent_ < frameEvents_.size() && frameEvents_[nextEvent_]->frame <= frame) {
    // Events of frames passed over are skipped, not delivered late: with events at 3 and 5, a
    // first call for frame 5 drops the former.
    if (frameEvents_[nextEvent_]->frame == frame) Deliver(*frameEvents_[nextEvent_]);
    ++nextEvent_;
  }
  return {};
}

Request KeyScriptPart::WaitingForKeystroke() {
  const auto& events = script_.events;
  // An event that leaves no keystroke pending does not end the wait; the loop goes on to the next.
  while (nextWaitEvent_ < events.size() && keyboard_->PendingKeystrokes().empty()) {
    const ScriptEvent& event = events[nextWaitEvent_++];
    if (event.atWait) Deliver(event);
  }
  return {};
}

}  // namespace host
