#include "frontend/base/host_streams.h"

#include <cstring>

#include "frontend/platform/exit_codes.h"
#include "frontend/base/status_line.h"
#include "frontend/platform/standard_streams.h"

namespace host {

int WriteStandardOutputAll(const std::uint8_t* data, std::size_t size) {
  ClearStatusLine();  // the same terminal, perhaps
  return WriteAll(kStandardOutput, data, size);
}

void WriteStandardErrorAll(const std::uint8_t* data, std::size_t size) {
  WriteAll(kStandardError, data, size);  // nowhere left to report a failure
}

int PrintText(const std::string& text, bool toStandardOutput, int exitCode) {
  // A reader that has gone is a write failure like any other, as in a run.
  IgnoreBrokenPipe();
  const int error =
      WriteAll(toStandardOutput ? kStandardOutput : kStandardError, text.data(), text.size());
  if (error == 0 || !toStandardOutput) return exitCode;
  const std::string line =
      std::string("vorlund: cannot write to standard output: ") + std::strerror(error) + "\n";
  WriteAll(kStandardError, line.data(), line.size());
  return kExitOutput;
}

}  // namespace host
