#include "frontend/core/host_streams.h"

#include <unistd.h>

#include "frontend/core/standard_streams.h"
#include "frontend/core/status_line.h"

namespace host {

int WriteStandardOutputAll(const std::uint8_t* data, std::size_t size) {
  ClearStatusLine();  // the same terminal, perhaps
  return WriteAll(STDOUT_FILENO, data, size);
}

void WriteStandardErrorAll(const std::uint8_t* data, std::size_t size) {
  WriteAll(STDERR_FILENO, data, size);  // nowhere left to report a failure
}

}  // namespace host
