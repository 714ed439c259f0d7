#include "frontend/core/outputs_part.h"

#include "frontend/core/signals.h"

#include "frontend/core/exit_codes.h"

namespace host {

// CaptureOutputs prints its own reasons for now; once it returns them, they
// go into the requests' messages.

Request OutputsPart::Prepare() {
  if (const int code = outputs_.Prepare(options_); code != 0) return Request::End(code);
  return {};
}

Request OutputsPart::Open() {
  if (const int code = outputs_.Start(); code != 0) return Request::End(code);
  return {};
}

void OutputsPart::Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& screen) {
  screen_ = &screen;
}

Request OutputsPart::Presented(std::uint64_t frame, const pc::Screen& /*screen*/) {
  if (!outputs_.FramePresented(frame)) return Request::End(kExitOutput);
  return {};
}

void OutputsPart::Screenshot() {
  if (screen_ != nullptr) outputs_.Screenshot();
}

void OutputsPart::ToggleRecording() {
  outputs_.ToggleRecording();
}

Request OutputsPart::Finish(int exitCode) {
  // A run ended by a signal keeps 128 + the signal, even when an output failed.
  if (!outputs_.Finish() && !EndedBySignal(exitCode)) return Request::End(kExitOutput);
  return {};
}

}  // namespace host
