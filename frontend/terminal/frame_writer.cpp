#include "frontend/terminal/frame_writer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "frontend/platform/host_clock.h"
#include "frontend/terminal/key_decoder.h"

namespace host::term {
namespace {

constexpr std::string_view kBeginUpdate = "\x1b[?2026h";
constexpr std::string_view kEndUpdate = "\x1b[?2026l";
constexpr std::uint64_t kSecondNs = 1'000'000'000;

// How long ago `then` was at `now`; 0 when it is later (a time read after `now`).
std::uint64_t Since(std::uint64_t now, std::uint64_t then) {
  return now > then ? now - then : 0;
}

}  // namespace

void FrameWriter::Asked(std::uint64_t nowNs) {
  if (asked_ == 0) firstAskNs_ = nowNs;
  ++asked_;
  waitingSinceNs_ = nowNs;
}

void FrameWriter::Answered(std::uint32_t answers, std::uint64_t nowNs) {
  if (answers == 0) return;
  if (!answering_) {
    // The first answer: whatever was asked before it is taken as answered.
    answering_ = true;
    answered_ = asked_;
  } else {
    answered_ = std::min(asked_, answered_ + answers);
  }
  waitingSinceNs_ = nowNs;
}

bool FrameWriter::Idle(std::uint64_t nowNs) {
  Flush();
  if (pending() || failed()) return false;
  if (awaiting()) {
    if (!answering_) {
      // Not known yet to answer: wait for the first answer a little only.
      if (Since(nowNs, firstAskNs_) < kSilentNs) return false;
    } else if (Since(nowNs, waitingSinceNs_) < kLostNs) {
      return false;
    } else {
      answered_ = asked_;  // lost: go on
    }
  }
  return !everSent_ || minIntervalNs_ == 0 || nowNs >= nextDueNs_;
}

void FrameWriter::Send(std::string_view bytes, std::uint64_t nowNs) {
  buffer_.clear();
  if (synchronized_) buffer_ += kBeginUpdate;
  buffer_ += bytes;
  if (synchronized_) buffer_ += kEndUpdate;
  buffer_ += kAttributesQuery;
  offset_ = 0;
  ++sent_;
  // Under the cap, on a schedule: a frame sent a little late (the next
  // refresh) does not push the ones after it back, so the rate is the cap's.
  nextDueNs_ = everSent_ && nowNs < nextDueNs_ + minIntervalNs_ ? nextDueNs_ + minIntervalNs_
                                                                : nowNs + minIntervalNs_;
  everSent_ = true;
  sendTimes_[sendCount_ % sendTimes_.size()] = nowNs;
  ++sendCount_;
  Asked(nowNs);
  Flush();
}

void FrameWriter::SendExtra(std::string_view bytes) {
  if (pending()) {
    buffer_.erase(0, offset_);
    offset_ = 0;
  } else {
    buffer_.clear();
    offset_ = 0;
  }
  buffer_ += bytes;
  Flush();
}

void FrameWriter::Skip(std::uint64_t nowNs) {
  ++skipped_;
  // Held back by the cap alone, the link is not to blame.
  if (pending() || awaiting()) {
    linkSkipNs_ = nowNs;
    everLinkSkipped_ = true;
  }
}

bool FrameWriter::Flush() {
  const bool was = pending();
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
    // The answer's wait counts from when the frame went out whole.
    if (was) waitingSinceNs_ = MonotonicNs();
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

std::uint32_t FrameWriter::Rate(std::uint64_t nowNs) const {
  std::uint32_t count = 0;
  const std::size_t kept = std::min(sendCount_, sendTimes_.size());
  for (std::size_t i = 0; i < kept; ++i) {
    const std::uint64_t at = sendTimes_[(sendCount_ - 1u - i) % sendTimes_.size()];
    if (Since(nowNs, at) >= kSecondNs) break;
    ++count;
  }
  return count;
}

bool FrameWriter::LinkBound(std::uint64_t nowNs) const {
  return everLinkSkipped_ && Since(nowNs, linkSkipNs_) < kSecondNs;
}

std::string FrameWriter::Status(std::uint64_t nowNs) const {
  // Near the picture's own rate the link is keeping up well enough.
  constexpr std::uint32_t kShownBelow = 60;
  const std::uint32_t rate = Rate(nowNs);
  if (!LinkBound(nowNs) || rate >= kShownBelow) return {};
  return std::to_string(rate) + " fps, link-bound";
}

}  // namespace host::term
