/*
 * Formats the closing line from the host's frame counter and the keyboard's pending keystrokes,
 * treating either one as empty if it was never supplied.
 */
#include "frontend/app/summary_part.h"

#include <cstdio>
#include <string>

namespace host {

Result<Request> SummaryPart::Finish(int exitCode) {
  if (!enabled_) return {};
  std::string keys;
  if (keyboard_ != nullptr) {
    for (const std::uint16_t keystroke : keyboard_->PendingKeystrokes()) {
      // A space, four hex digits and the NUL need 6 bytes: 0x1C0D becomes " 1C0D".
      char word[8];
      std::snprintf(word, sizeof word, " %04X", keystroke);
      keys += word;
    }
  }
  char line[128];
  std::snprintf(line, sizeof line, "%llu frames presented, exit code %d, BIOS keyboard buffer:",
                static_cast<unsigned long long>(frames_ != nullptr ? frames_->frames() : 0),
                exitCode);
  return Request::Note(line + (keys.empty() ? std::string(" empty") : keys));
}

}  // namespace host
