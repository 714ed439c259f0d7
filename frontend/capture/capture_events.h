// What the outputs of a run have to say while it runs: "screenshot saved as
// ...", "recorded 200 frames to ...", the frames a recording dropped, and the
// reasons of failures found on a worker thread. Workers add events; the owner
// takes them and prints them (or shows them), since nothing below the top
// prints.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace host {

struct CaptureEvent {
  bool failure = false;  // the reason an output failed
  std::string text;      // one line, without the "vorlund: " prefix
};

class CaptureEvents {
 public:
  void Add(bool failure, std::string text) {
    std::lock_guard lock(mutex_);
    events_.push_back({failure, std::move(text)});
  }
  // The events since the last call, in the order they happened.
  std::vector<CaptureEvent> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(events_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<CaptureEvent> events_;
};

}  // namespace host
