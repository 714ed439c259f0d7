// Screenshots and recordings: --screenshot-at, --record, and the window's
// screenshot and recording keys. A thin adapter over the capture room's
// CaptureOutputs.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "frontend/base/output_commands.h"
#include "frontend/base/part.h"
#include "frontend/capture/capture_outputs.h"

namespace host::capture {

class OutputsPart : public Part, public OutputCommands {
 public:
  // `quiet`: only failures among the notes; `realTime`: as CaptureOutputs::Prepare.
  OutputsPart(const CaptureSettings& options, bool quiet, bool realTime)
      : options_(options), quiet_(quiet), realTime_(realTime) {}

  Status Prepare() override;
  Status Open() override;
  void Started(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override;
  Result<Request> Idle(Pacer* pacer) override;
  Result<Request> Finish(int exitCode) override;
  // --screenshot-at and --record; the window's keys are the window's own.
  bool ReadsPixels() const override {
    return !options_.screenshotAt.empty() || !options_.recordFile.empty();
  }

  // The window's keys: save the screen as it stands, and start or stop a
  // recording into the screenshot folder. Both return the notes to show,
  // one a line.
  std::string Screenshot() override;
  std::string ToggleRecording() override;
  // Each event of the outputs also goes to `watcher` as it is taken, on the
  // run's thread, for a front end that shows them on screen.
  void Watch(std::function<void(const CaptureEvent&)> watcher) { watcher_ = std::move(watcher); }

 private:
  // The outputs' notes and failures since last asked, one a line; with
  // --quiet, the failures alone.
  std::string Notes();

  const CaptureSettings& options_;
  bool quiet_;
  bool realTime_;
  const pc::Screen* screen_ = nullptr;
  CaptureOutputs outputs_;
  std::function<void(const CaptureEvent&)> watcher_;
};

}  // namespace host::capture
