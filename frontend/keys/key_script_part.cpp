#include "frontend/keys/key_script_part.h"

#include <algorithm>

namespace host::keys {

KeyScriptPart::KeyScriptPart(const KeyScript& script) : script_(script) {
  for (const ScriptEvent& event : script_.events) {
    if (!event.atWait) frameEvents_.push_back(&event);
  }
  // In the order of their moments: before frame N's Esc test, after it, then
  // frame N + 1.
  std::stable_sort(
      frameEvents_.begin(), frameEvents_.end(), [](const ScriptEvent* a, const ScriptEvent* b) {
        return a->frame != b->frame ? a->frame < b->frame : !a->afterTest && b->afterTest;
      });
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

Result<Request> KeyScriptPart::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  // Nothing reads the keyboard between the last frame's Esc test and this
  // presentation, so the events after that test go in now, first.
  while (nextEvent_ < frameEvents_.size()) {
    const ScriptEvent& event = *frameEvents_[nextEvent_];
    if (event.afterTest ? event.frame >= frame : event.frame > frame) break;
    if (event.frame == (event.afterTest ? frame - 1u : frame)) Deliver(event);
    ++nextEvent_;
  }
  return {};
}

Result<Request> KeyScriptPart::WaitingForKeystroke() {
  const auto& events = script_.events;
  while (nextWaitEvent_ < events.size() && keyboard_->PendingKeystrokes().empty()) {
    const ScriptEvent& event = events[nextWaitEvent_++];
    if (event.atWait) Deliver(event);
  }
  return {};
}

}  // namespace host::keys
