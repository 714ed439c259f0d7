#include "frontend/platform/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace host {
namespace {

bool closedAtStart[3] = {false, false, false};
StandardErrorFilter errorFilter = nullptr;

ssize_t FilterWrite(void*, const char* data, std::size_t size) {
  if (errorFilter(std::string_view(data, size))) return static_cast<ssize_t>(size);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDERR_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

Status WriteAll(int fd, const void* data, std::size_t size) {
  if (StandardStreamClosed(fd)) return Error::System(EBADF);
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::System(errno);
    if (n == 0) return Error::System(EIO);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Status TakeStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open() takes the lowest free number, and the lower ones are open by now.
    const int taken = open("/dev/null", O_RDWR);
    if (taken != fd) {
      const int cause = errno;
      if (taken >= 0) close(taken);
      return Error{kExitInternal,
                   std::string("cannot open /dev/null in place of a closed standard stream: ") +
                       (taken >= 0 ? "it did not take the stream's number" : std::strerror(cause)),
                   taken >= 0 ? 0 : cause};
    }
    closedAtStart[fd] = true;
  }
  return {};
}

bool StandardStreamClosed(int fd) {
  return fd >= 0 && fd < 3 && closedAtStart[fd];
}

bool IsTerminal(int fd) {
  return isatty(fd) == 1;
}

bool HaveControllingTerminal() {
  if (isatty(STDIN_FILENO) == 0) return false;
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

void IgnoreBrokenPipe() {
  std::signal(SIGPIPE, SIG_IGN);
}

void FilterStandardErrorStream(StandardErrorFilter keep) {
  errorFilter = keep;
  cookie_io_functions_t functions{};
  functions.write = FilterWrite;
  if (std::FILE* filter = fopencookie(nullptr, "w", functions); filter != nullptr) {
    // Whole lines reach the filter, as they did the unbuffered stream. The
    // buffer is there already: one made at the first line could fail for
    // want of memory, and a library's pieces of a line would pass the filter.
    static char buffer[4096];
    setvbuf(filter, buffer, _IOLBF, sizeof buffer);
    stderr = filter;
  }
}

}  // namespace host
