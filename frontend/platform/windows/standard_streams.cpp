// The standard streams on Windows. The C runtime's file numbers 0, 1 and 2
// are switched to binary, so that the credit line's CR LF is written as it is
// (text mode would make it CR CR LF). A stream that was not open when the
// program started is taken with NUL and remembered, as /dev/null is on Linux.
// Text for a console is handed to it as UTF-16, so that names with non-ASCII
// letters show right whatever the console's code page; pipes and files get
// the bytes unchanged.
#include "frontend/platform/standard_streams.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "frontend/platform/windows/wide.h"

namespace host {
namespace {

bool closedAtStart[3] = {false, false, false};

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != FALSE;
}

int WriteConsoleText(HANDLE console, const char* bytes, std::size_t size) {
  const std::wstring text = windows::Wide(std::string(bytes, size));
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 16 * 1024));
    if (!WriteConsoleW(console, text.data() + done, chunk, &n, nullptr)) {
      return windows::ErrnoOf(GetLastError());
    }
    if (n == 0) return EIO;
    done += n;
  }
  return 0;
}

}  // namespace

Status WriteAll(int fd, const void* data, std::size_t size) {
  if (StandardStreamClosed(fd)) return Error::System(EBADF);
  const HANDLE handle = HandleOf(fd);
  if (reinterpret_cast<std::intptr_t>(handle) < 0 || handle == nullptr) {
    return Error::System(EBADF);
  }
  const auto* bytes = static_cast<const char*>(data);
  if (fd >= 0 && fd < 3 && IsConsole(handle)) {
    if (const int error = WriteConsoleText(handle, bytes, size); error != 0) {
      return Error::System(error);
    }
    return {};
  }
  while (size > 0) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(handle, bytes, chunk, &n, nullptr)) {
      return Error::System(windows::ErrnoOf(GetLastError()));
    }
    if (n == 0) return Error::System(EIO);
    bytes += n;
    size -= n;
  }
  return {};
}

Status TakeStandardStreams() {
  for (int fd = 0; fd < 3; ++fd) {
    const HANDLE handle = HandleOf(fd);
    // -1 for a number not open, -2 for one the runtime has no handle for.
    if (reinterpret_cast<std::intptr_t>(handle) >= 0 && handle != nullptr) {
      _setmode(fd, _O_BINARY);
      continue;
    }
    _close(fd);
    // _open takes the lowest free number, and the lower ones are open by now.
    const int taken = _open("NUL", _O_RDWR | _O_BINARY);
    if (taken != fd) {
      const int cause = errno;
      if (taken >= 0) _close(taken);
      return Error{kExitInternal,
                   std::string("cannot open NUL in place of a closed standard stream: ") +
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
  const HANDLE handle = HandleOf(fd);
  return reinterpret_cast<std::intptr_t>(handle) >= 0 && handle != nullptr && IsConsole(handle);
}

bool HaveControllingTerminal() {
  return false;
}

void IgnoreBrokenPipe() {}

void FilterStandardErrorStream(StandardErrorFilter /*keep*/) {
  // The C runtime's stderr cannot be replaced by a stream of our own here.
}

}  // namespace host
