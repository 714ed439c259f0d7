#include "frontend/base/composed_host.h"

#include <utility>

#include "frontend/base/host_streams.h"
#include "frontend/base/run_end.h"
#include "frontend/base/status_line.h"
#include "frontend/platform/signals.h"

namespace host {

void ComposedHost::Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) {
  keyboard_ = &keyboard;
  screen_ = &screen;
  frames_.Restart();
  for (Part* part : parts_) part->Started(keyboard, screen);
}

void ComposedHost::Retrace(const pc::Screen& screen) {
  for (Part* part : parts_) part->Retrace(screen);
}

void ComposedHost::VideoBlockWritten(const pc::Screen& screen) {
  const std::uint64_t frame = frames_.Presented();
  for (Part* part : parts_) Follow(part->Presented(frame, screen));
  CheckSignals();
}

void ComposedHost::WaitingForKeystroke() {
  CheckSignals();
  for (Part* part : parts_) Follow(part->WaitingForKeystroke());
  KeystrokeWaited();
}

bool ComposedHost::PartsHold(Pacer* pacer) {
  bool hold = false;
  for (Part* part : parts_) hold = Follow(part->Idle(pacer)) || hold;
  return hold;
}

bool ComposedHost::Follow(Result<Request> answer) {
  if (!answer.ok()) End(answer.exitCode(), answer.message());
  Request& request = answer.value();
  switch (request.kind) {
    case Request::Kind::kGoOn:
      if (!request.note.empty()) Report(request.note);
      return false;
    case Request::Kind::kEnd:
      End(request.exitCode);
    case Request::Kind::kHold:
      return true;
    case Request::Kind::kRestart:
      Restart();
      return false;
  }
  return false;
}

// How a run ends from inside the program's stack, the one place that decides
// it. The PC calls the host from deep within the program (its retrace wait,
// its keyboard wait, its exit), and the program has no way out of its loop of
// its own.
// - Natively, End and Restart unwind the program's stack (UnwindRun, in
//   run_end.h) to RunProgram (run.h), which finishes the host and its parts,
//   or boots a fresh PC. Nothing else in the program throws.
// - The page is built without exceptions (their support costs more than the
//   rest of the host). There End finishes the host and its parts at once and
//   returns the result, the exit code, to the front end (Concluded), which
//   hands it to the page and leaves the program's stack suspended for good.
//   The page never asks for a restart: it instantiates its module again.
#if defined(__cpp_exceptions)
void ComposedHost::End(int exitCode, std::string message) {
  UnwindRun({RunEnded::Kind::kEnd, exitCode, std::move(message)});
}

void ComposedHost::Restart() {
  UnwindRun({RunEnded::Kind::kRestart, 0, {}});
}
#else
void ComposedHost::End(int exitCode, std::string message) {
  Concluded(Conclude(exitCode, message));
}

void ComposedHost::Restart() {}
#endif

namespace {

// What a Finish hook answered: its note or its failure reported, and the exit
// code the run now ends with.
int Finished(const Result<Request>& answer, int exitCode) {
  if (!answer.ok()) {
    if (!answer.message().empty()) Report(answer.message());
    return answer.exitCode();
  }
  if (!answer.value().note.empty()) Report(answer.value().note);
  return answer.value().kind == Request::Kind::kEnd ? answer.value().exitCode : exitCode;
}

}  // namespace

int ComposedHost::Conclude(int exitCode, const std::string& message) {
  if (!message.empty()) Report(message);
  exitCode = Finished(Finish(exitCode), exitCode);
  for (Part* part : parts_) exitCode = Finished(part->Finish(exitCode), exitCode);
  return exitCode;
}

void ComposedHost::CheckSignals() {
  if (const int signal = PendingSignal(); signal != 0) End(SignalExitCode(signal));
}

int ComposedHost::WriteStandardOutput(const std::uint8_t* data, std::size_t size) {
  return WriteStandardOutputAll(data, size);
}

void ComposedHost::WriteStandardError(const std::uint8_t* data, std::size_t size) {
  ClearStatusLine();
  WriteStandardErrorAll(data, size);
}

// The program's own output went to standard output unbuffered, so its end is
// the host's: finish what is being written and stop with the program's code.
void ComposedHost::PowerOff(int exitCode) {
  End(exitCode);
}

}  // namespace host
