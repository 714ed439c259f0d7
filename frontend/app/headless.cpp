/*
 * Lets idle time pass without heeding the deadline, and ends a run whose keystroke wait the key
 * script can no longer answer.
 */
#include "frontend/app/headless.h"

#include "frontend/platform/exit_codes.h"

namespace host {

void HeadlessHost::Idle(std::uint64_t /*deadlineNs*/) {
  CheckSignals();
  PartsHold(nullptr);  // a headless host never holds the PC
}

bool HeadlessHost::ReadsPixels() const {
  for (const Part* part : parts()) {
    if (part->ReadsPixels()) return true;
  }
  return false;
}

void HeadlessHost::KeystrokeWaited() {
  // Keystrokes still pending can answer the wait.
  if (!keyboard()->PendingKeystrokes().empty()) return;
  End(kExitNoKeystroke,
      "the program waits for a keystroke and the key script has no 'wait' event left");
}

}  // namespace host
