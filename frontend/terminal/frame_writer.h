// Frames to the terminal without ever falling behind. The writer holds at
// most one frame: what the terminal has not taken yet. A frame that comes due
// while the last one is still going out is skipped rather than queued, so the
// picture always shows the present. Nothing sent is ever dropped, so the cell
// stream's idea of the screen (the last frame it encoded) is what the terminal
// shows once the writer is idle, and the next frame sent is a correct diff.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host::term {

class FrameWriter {
 public:
  // `fd` is non-blocking.
  explicit FrameWriter(int fd) : fd_(fd) {}

  // True when the last frame has gone out whole (tries to move it on first).
  bool Idle();
  // Takes a frame's bytes and writes what the terminal takes now; only when Idle().
  void Send(std::string_view bytes);
  // A frame came due while the last one was still going out.
  void Skip() { ++skipped_; }
  // Writes what the terminal takes now; false once a write has failed.
  bool Flush();
  // Waits up to `timeoutMs` for the rest to go out (before leaving the screen).
  void Drain(int timeoutMs);

  bool pending() const { return offset_ < buffer_.size(); }
  bool failed() const { return error_ != 0; }
  int error() const { return error_; }  // errno of the failed write
  std::uint64_t framesSent() const { return sent_; }
  std::uint64_t framesSkipped() const { return skipped_; }
  std::uint64_t bytesWritten() const { return bytes_; }

 private:
  int fd_;
  std::string buffer_;
  std::size_t offset_ = 0;
  int error_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t skipped_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace host::term
