// Frames to the terminal without ever falling behind, however slow the link.
//
// Each frame is one write: wrapped in synchronized output (CSI ? 2026 h ...
// l) where the terminal knows the mode, so that it never draws half a frame,
// and followed by a request for the device attributes, which every terminal
// answers once it has read all that came before. The writer holds at most
// one frame: the next is sent only once the answer to the last has come back,
// so at most one frame is ever on its way, however much the pty, an SSH
// channel and TCP could buffer on the way. A terminal that never answered
// anything is sent frames as fast as the pty takes them.
//
// A frame that comes due meanwhile is skipped rather than queued, so the
// picture always shows the present. Nothing sent is ever dropped, so the cell
// stream's idea of the screen (the last frame it encoded) is what the terminal
// shows, and the next frame sent is a correct diff.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::term {

class FrameWriter {
 public:
  // A terminal that has answered nothing this long after the first question
  // is taken to answer nothing: frames then go as the pty takes them.
  static constexpr std::uint64_t kSilentNs = 300'000'000;
  // An answer that has not come this long after its frame went out whole is
  // taken as lost.
  static constexpr std::uint64_t kLostNs = 10'000'000'000;

  // `fd` is non-blocking.
  explicit FrameWriter(int fd) : fd_(fd) {}

  // Each frame wrapped in synchronized output (as the terminal's answer says).
  void SetSynchronized(bool on) { synchronized_ = on; }
  bool synchronized() const { return synchronized_; }
  // At most `fps` frames a second; 0: no cap.
  void SetMaxRate(std::uint32_t fps) { minIntervalNs_ = fps == 0 ? 0 : 1'000'000'000u / fps; }
  // A request for the device attributes went out (the queries at the start).
  void Asked(std::uint64_t nowNs);
  // That many answers to it came in.
  void Answered(std::uint32_t answers, std::uint64_t nowNs);
  // The terminal was the shell's for a while (a stop): the answers owed from
  // before are not waited for, as the shell may have read them.
  void ForgetOwed() { answered_ = asked_; }

  // True when a frame may be sent now: the last one has gone out whole and
  // been answered (tries to move it on first), and the rate cap allows.
  bool Idle(std::uint64_t nowNs);
  // Takes a frame's bytes and writes what the terminal takes now; only when Idle().
  void Send(std::string_view bytes, std::uint64_t nowNs);
  // Writes bytes that are no frame of their own (a label) after the last frame.
  void SendExtra(std::string_view bytes);
  // A frame came due while the last one was still on its way.
  void Skip(std::uint64_t nowNs);
  // Writes what the terminal takes now; false once a write has failed.
  bool Flush();
  // Waits up to `timeoutMs` for the rest to go out (before leaving the screen).
  void Drain(int timeoutMs);

  // The frames sent in the last second, and whether frames were skipped for
  // the link (not for the cap) meanwhile.
  std::uint32_t Rate(std::uint64_t nowNs) const;
  bool LinkBound(std::uint64_t nowNs) const;
  // "12 fps, link-bound" while the link holds the picture back; else empty.
  std::string Status(std::uint64_t nowNs) const;

  bool pending() const { return offset_ < buffer_.size(); }
  bool awaiting() const { return asked_ != answered_; }
  bool answering() const { return answering_; }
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
  bool synchronized_ = false;
  std::uint64_t minIntervalNs_ = 0;
  // Round trips: questions asked and answers had, when the first question
  // went out, and when the last frame went out whole (or an answer came).
  std::uint64_t asked_ = 0;
  std::uint64_t answered_ = 0;
  bool answering_ = false;
  std::uint64_t firstAskNs_ = 0;
  std::uint64_t waitingSinceNs_ = 0;
  std::uint64_t nextDueNs_ = 0;  // under the cap, when the next frame may go
  bool everSent_ = false;
  std::uint64_t linkSkipNs_ = 0;  // when a frame was last skipped for the link
  bool everLinkSkipped_ = false;
  // When the last frames went out, for the rate.
  std::array<std::uint64_t, 128> sendTimes_{};
  std::size_t sendCount_ = 0;
  std::uint64_t sent_ = 0;
  std::uint64_t skipped_ = 0;
  std::uint64_t bytes_ = 0;
};

}  // namespace host::term
