// What every front end shares: counting presented frames, the scripted keys and
// --frames, --capture, standard output and the end of the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/capture/capture_outputs.h"
#include "frontend/capture/frame_capture.h"
#include "frontend/core/options.h"
#include "pc/host.h"

namespace host {

class FrontEnd : public pc::Host {
 public:
  explicit FrontEnd(const Options& options) : options_(options) {}

  // Checks made before the program starts (capture folder and the like). On
  // failure, returns the exit code and prints one line; 0 when all is well.
  virtual int Prepare();
  // Called once the PC has booted, before the program runs: typed-ahead keys.
  virtual void Started();

  void VideoBlockWritten() override;
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override;
  void WriteStandardError(const std::uint8_t* data, std::size_t size) override;
  [[noreturn]] void PowerOff(int exitCode) override;

  std::uint64_t frame() const { return frame_; }

  // Host keys of the window: Ctrl+F5 saves the screen as it stands, Ctrl+F7
  // starts or stops a recording. Front ends without them never call these.
  virtual void RequestScreenshot();
  virtual void ToggleRecording();

 protected:
  // Ends the run from the host's side (signal, closed window, failed capture).
  [[noreturn]] void Stop(int exitCode);
  // Delivers the scripted "wait" events, one per call; false when none is left.
  bool DeliverWaitEvent();
  // Stops with the signal's exit code if SIGINT or SIGTERM has arrived.
  void CheckSignals();
  // Finishes whatever the front end writes; called once before the process ends.
  // Recordings and screenshots are finished after it on every path.
  virtual void Finish() {}
  void Fail(const std::string& message, int exitCode);

  const Options& options_;
  FrameCapture capture_;
  CaptureOutputs outputs_;  // screenshots and recordings

 private:
  void Deliver(const ScriptEvent& event);
  void PrintCaptureEvents();
  void PrintSummary(int exitCode) const;
  std::uint64_t frame_ = 0;
  std::size_t nextEvent_ = 0;  // frame events are taken in order of their frames
  std::size_t nextWaitEvent_ = 0;
  std::vector<const ScriptEvent*> frameEvents_;
};

}  // namespace host
