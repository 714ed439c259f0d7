#include "frontend/terminal/frame_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace host::term {

bool FrameWriter::Idle() {
  Flush();
  return !pending() && !failed();
}

void FrameWriter::Send(std::string_view bytes) {
  buffer_.assign(bytes);
  offset_ = 0;
  ++sent_;
  Flush();
}

bool FrameWriter::Flush() {
  while (!failed() && pending()) {
    const ssize_t n = write(fd_, buffer_.data() + offset_, buffer_.size() - offset_);
    if (n > 0) {
      offset_ += static_cast<std::size_t>(n);
      bytes_ += static_cast<std::uint64_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      break;
    } else {
      error_ = n < 0 ? errno : EIO;
    }
  }
  if (!pending()) {
    buffer_.clear();
    offset_ = 0;
  }
  return !failed();
}

void FrameWriter::Drain(int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Flush() && pending()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          end - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd out{fd_, POLLOUT, 0};
    poll(&out, 1, static_cast<int>(left));
  }
}

}  // namespace host::term
