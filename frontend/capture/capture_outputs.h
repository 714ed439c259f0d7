// Screenshots and recordings of a run: --screenshot-at, --record (within
// --capture-range) and the window's screenshot and recording keys. Nothing
// here prints: what the outputs have to say while the run goes on (notes and
// the reasons of failures) are events for the owner to take and print.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/capture_events.h"
#include "frontend/capture/capture_settings.h"
#include "frontend/capture/recorder.h"
#include "frontend/capture/screenshot.h"
#include "frontend/platform/result.h"
#include "pc/screen.h"

namespace host::capture {

class CaptureOutputs {
 public:
  ~CaptureOutputs();
  // Checks made before the run, creating nothing (but the screenshot folder
  // when --screenshot-at needs it). `realTime`: a front end that shows the
  // run as it goes, for which the video encoder is quicker.
  Status Prepare(const CaptureSettings& options, bool realTime);
  // Starts what Prepare checked (the --record file), once the other outputs of
  // the run are ready.
  Status Start();
  // After frame `frame` has been presented, showing `screen`. False when an
  // output failed (the reason is among the events): the run must stop with
  // kExitOutput.
  bool FramePresented(std::uint64_t frame, const pc::Screen& screen);
  // The window's keys: save `screen` in the background, and start or stop a
  // recording into the screenshot folder. Notes and failures are events.
  void Screenshot(const pc::Screen& screen);
  void ToggleRecording();
  // Finishes every file. False when one of them failed (the reasons are among
  // the events).
  bool Finish();
  // What the outputs had to say since the last call, in order.
  std::vector<CaptureEvent> TakeEvents() { return events_.Take(); }

 private:
  Status ScreenshotDir(std::string& dir);
  RecordPlan Plan(MediaFormat format, Status& status) const;

  CaptureEvents events_;  // first: the recorders and screenshot threads below add to it
  const CaptureSettings* options_ = nullptr;
  bool realTime_ = false;
  std::string screenshotDir_;
  bool screenshotDirChecked_ = false;
  std::size_t nextScreenshot_ = 0;  // into the sorted --screenshot-at frames
  std::vector<std::uint64_t> screenshotFrames_;
  std::unique_ptr<Recorder> record_;   // --record FILE
  std::unique_ptr<Recorder> toggled_;  // the window's recording key
  // Stopped recordings still being finished; each goes, with its memory,
  // once it is through. At most one: a new one waits for it.
  std::vector<std::unique_ptr<Recorder>> finishing_;
  bool finishedFailed_ = false;  // one that went had failed
  // The recordings in finishing_ that are through.
  void Reap();
  std::vector<std::thread> screenshots_;
  std::mutex screenshotMutex_;
  bool screenshotFailed_ = false;
  bool finished_ = false;
};

}  // namespace host::capture
