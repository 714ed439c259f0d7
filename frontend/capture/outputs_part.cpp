#include "frontend/capture/outputs_part.h"

#include <string>

#include "frontend/platform/signals.h"

namespace host::capture {

std::string OutputsPart::Notes() {
  std::string notes;
  for (const CaptureEvent& event : outputs_.TakeEvents()) {
    if (watcher_) watcher_(event);
    if (quiet_ && !event.failure) continue;
    if (!notes.empty()) notes += '\n';
    notes += event.text;
  }
  return notes;
}

Status OutputsPart::Prepare() {
  return outputs_.Prepare(options_, realTime_);
}

Status OutputsPart::Open() {
  return outputs_.Start();
}

void OutputsPart::Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& screen) {
  screen_ = &screen;
}

Result<Request> OutputsPart::Presented(std::uint64_t frame, const pc::Screen& screen) {
  const bool presented = outputs_.FramePresented(frame, screen);
  std::string notes = Notes();
  // The reasons of a failed output are among the notes.
  if (!presented) return Error::Output(std::move(notes));
  return Request::Note(std::move(notes));
}

Result<Request> OutputsPart::Idle(Pacer* /*pacer*/) {
  return Request::Note(Notes());  // those of the outputs' workers
}

std::string OutputsPart::Screenshot() {
  if (screen_ != nullptr) outputs_.Screenshot(*screen_);
  return Notes();
}

std::string OutputsPart::ToggleRecording() {
  outputs_.ToggleRecording();
  return Notes();
}

Result<Request> OutputsPart::Finish(int exitCode) {
  const bool finished = outputs_.Finish();
  std::string notes = Notes();
  // A run ended by a signal keeps 128 + the signal, even when an output failed.
  if (!finished && !EndedBySignal(exitCode)) return Error::Output(std::move(notes));
  return Request::Note(std::move(notes));
}

}  // namespace host::capture
