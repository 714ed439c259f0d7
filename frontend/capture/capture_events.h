// What the outputs of a run have to say while it runs: "screenshot saved as
// ...", "recorded 200 frames to ...", the frames a recording dropped, and the
// reasons of failures found on a worker thread. Workers add events; the owner
// takes them and prints them (or shows them), since nothing below the top
// prints.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host::capture {

struct CaptureEvent {
  // What happened, for a front end that shows it otherwise than as text.
  enum class Kind : std::uint8_t {
    kOther,
    kScreenshotSaved,   // `path`
    kRecordingStarted,  // the window's recording key started one
    kRecordingSaved,    // `path`, `lengthNs`: its length as written
    kFramesDropped,     // `frames` were dropped from the recording at `path`
    kRecordingFailed,
  };
  bool failure = false;  // the reason an output failed
  std::string text;      // one line, without the "vorlund: " prefix
  Kind kind = Kind::kOther;
  std::string path;
  std::uint64_t lengthNs = 0;
  std::uint64_t frames = 0;
};

class CaptureEvents {
 public:
  void Add(bool failure, std::string text) {
    Add(CaptureEvent::Kind::kOther, failure, std::move(text));
  }
  void Add(CaptureEvent::Kind kind, bool failure, std::string text, std::string path = {},
           std::uint64_t lengthNs = 0, std::uint64_t frames = 0) {
    CaptureEvent event;
    event.failure = failure;
    event.text = std::move(text);
    event.kind = kind;
    event.path = std::move(path);
    event.lengthNs = lengthNs;
    event.frames = frames;
    std::lock_guard lock(mutex_);
    events_.push_back(std::move(event));
    pending_.store(true, std::memory_order_release);
  }
  // The events since the last call, in the order they happened. The owner
  // asks at every frame and there mostly are none: that answer takes no lock.
  std::vector<CaptureEvent> Take() {
    if (!pending_.load(std::memory_order_acquire)) return {};
    std::lock_guard lock(mutex_);
    pending_.store(false, std::memory_order_relaxed);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<CaptureEvent> events_;
  std::atomic<bool> pending_{false};  // events_ is not empty (set under mutex_)
};

}  // namespace host::capture
