#include "frontend/core/host_streams.h"

#include <unistd.h>

#include <cerrno>

#include "frontend/core/standard_streams.h"
#include "frontend/core/status_line.h"

namespace host {

int WriteStandardOutputAll(const std::uint8_t* data, std::size_t size) {
  if (StandardStreamClosed(STDOUT_FILENO)) return EBADF;  // /dev/null stands in for it
  ClearStatusLine();                                      // the same terminal, perhaps
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

void WriteStandardErrorAll(const std::uint8_t* data, std::size_t size) {
  if (StandardStreamClosed(STDERR_FILENO)) return;
  while (size > 0) {
    const ssize_t n = write(STDERR_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace host
