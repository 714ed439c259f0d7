#include "frontend/platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace host {
namespace {

bool closedAtStart[3] = {false, false, false};

}  // namespace

int WriteAll(int fd, const void* data, std::size_t size) {
  if (StandardStreamClosed(fd)) return EBADF;
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

std::string TakeStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, and the lower ones are open by now.
    const int taken = open("/dev/null", O_RDWR);
    if (taken != fd) {
      const int cause = errno;
      if (taken >= 0) close(taken);
      return std::string("cannot open /dev/null in place of a closed standard stream: ") +
             (taken >= 0 ? "it did not take the stream's number" : std::strerror(cause));
    }
    closedAtStart[fd] = true;
  }
  return "";
}

bool StandardStreamClosed(int fd) {
  return fd >= 0 && fd < 3 && closedAtStart[fd];
}

}  // namespace host
