#include "frontend/base/host_streams.h"

#include <cstring>

#include "frontend/base/status_line.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/standard_streams.h"

namespace host {

int WriteStandardOutputAll(const std::uint8_t* data, std::size_t size) {
  ClearStatusLine();  // the same terminal, perhaps
  return WriteAll(kStandardOutput, data, size).cause();
}

void WriteStandardErrorAll(const std::uint8_t* data, std::size_t size) {
  // Nowhere left to report a failure.
  static_cast<void>(WriteAll(kStandardError, data, size));
}

int PrintText(const std::string& text, bool toStandardOutput, int exitCode) {
  // A reader that has gone is a write failure like any other, as in a run.
  IgnoreBrokenPipe();
  const Status written =
      WriteAll(toStandardOutput ? kStandardOutput : kStandardError, text.data(), text.size());
  if (written.ok() || !toStandardOutput) return exitCode;
  const std::string line = "vorlund: cannot write to standard output: " + written.message() + "\n";
  static_cast<void>(WriteAll(kStandardError, line.data(), line.size()));
  return kExitOutput;
}

}  // namespace host
