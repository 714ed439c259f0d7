// Screenshots and recordings of a run: --screenshot-at, --record (within
// --capture-range) and the window's screenshot and recording keys.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/core/options.h"
#include "frontend/capture/recorder.h"
#include "frontend/capture/screenshot.h"

namespace host {

class CaptureOutputs {
 public:
  ~CaptureOutputs();
  // Checks made before the run, creating nothing; the exit code on failure
  // (the reason printed), else 0.
  int Prepare(const Options& options);
  // Starts what Prepare checked (the --record file), once the other outputs of
  // the run are ready. Returns 0 or an exit code, the reason printed.
  int Start();
  // After frame `frame` has been presented. False when an output failed (the
  // reason printed): the run must stop with kExitOutput.
  bool FramePresented(std::uint64_t frame);
  // The window's keys: save the screen as it stands, in the background, and
  // start or stop a recording into the screenshot folder.
  void Screenshot();
  void ToggleRecording();
  // Finishes every file. False when one of them failed.
  bool Finish();

 private:
  bool ScreenshotDir(std::string& dir);
  EncoderSettings Settings(MediaFormat format) const;

  const Options* options_ = nullptr;
  std::string screenshotDir_;
  bool screenshotDirChecked_ = false;
  std::size_t nextScreenshot_ = 0;  // into the sorted --screenshot-at frames
  std::vector<std::uint64_t> screenshotFrames_;
  std::unique_ptr<Recorder> record_;   // --record FILE
  std::unique_ptr<Recorder> toggled_;  // the window's recording key
  std::vector<std::unique_ptr<Recorder>> finishing_;
  std::vector<std::thread> screenshots_;
  std::mutex screenshotMutex_;
  bool screenshotFailed_ = false;
  bool finished_ = false;
};

}  // namespace host
