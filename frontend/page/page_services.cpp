// What the native build takes from the operating system (platform/ and base/),
// as the page has it: the host's notes, the PC's standard output and error,
// and signals (there are none). The page reaches them through Module.write, by handle: 1 and 2
// the PC's standard output and error, 3 a note of the host's ("vorlund: ...",
// one a line), which the page shows beside the PC's text page.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/base/host_streams.h"
#include "frontend/base/run_end.h"
#include "frontend/base/status_line.h"
#include "frontend/platform/signals.h"

EM_JS(void, JsWrite, (int handle, const std::uint8_t* data, std::size_t size), {
  if (Module.write) Module.write(handle, HEAPU8.slice(data, data + size));
});

namespace host {

void Report(const std::string& message) {
  if (message.empty()) return;
  // One line a note, "vorlund: " before each, written in pieces (the page
  // joins them).
  static constexpr char kPrefix[] = "vorlund: ";
  const auto* text = reinterpret_cast<const std::uint8_t*>(message.data());
  std::size_t start = 0;
  for (std::size_t i = 0; i <= message.size(); ++i) {
    if (i < message.size() && text[i] != '\n') continue;
    JsWrite(3, reinterpret_cast<const std::uint8_t*>(kPrefix), sizeof kPrefix - 1);
    JsWrite(3, text + start, i - start);
    JsWrite(3, reinterpret_cast<const std::uint8_t*>("\n"), 1);
    start = i + 1;
  }
}

int WriteStandardOutputAll(const std::uint8_t* data, std::size_t size) {
  JsWrite(1, data, size);
  return 0;
}

void WriteStandardErrorAll(const std::uint8_t* data, std::size_t size) {
  JsWrite(2, data, size);
}

// The page has no status line: the player's state shows on its controls.
void ClearStatusLine() {}

// Nothing signals a page; the page stops a program itself (WebHost::Stop).
int PendingSignal() {
  return 0;
}

int SignalExitCode(int signal) {
  return 128 + signal;
}

}  // namespace host
