/*
 * Idle ignores its deadline, while a keystroke wait fails the run once DeliverWaitEvent has
 * nothing to deliver.
 */
#include "frontend/core/headless.h"

#include "frontend/core/exit_codes.h"

namespace host {

void HeadlessHost::Idle(std::uint64_t /*deadlineNs*/) {
  CheckSignals();
}

void HeadlessHost::WaitForKeystroke() {
  CheckSignals();
  if (!DeliverWaitEvent()) {
    Fail("the program waits for a keystroke and the key script has no 'wait' event left",
         kExitNoKeystroke);
  }
}

}  // namespace host
