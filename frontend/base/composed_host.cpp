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
  if (keyboard_->PendingKeystrokes().empty()) NoKeystroke();
}

bool ComposedHost::PartsHold(Pacer* pacer) {
  bool hold = false;
  for (Part* part : parts_) hold = Follow(part->Idle(pacer)) || hold;
  return hold;
}

bool ComposedHost::Follow(Request request) {
  switch (request.kind) {
    case Request::Kind::kGoOn:
      if (!request.message.empty()) Report(request.message);
      return false;
    case Request::Kind::kEnd:
      End(request.exitCode, std::move(request.message));
    case Request::Kind::kHold:
      return true;
    case Request::Kind::kRestart:
      throw RestartRequested{};
  }
  return false;
}

void ComposedHost::End(int exitCode, std::string message) {
  throw RunEnded{exitCode, std::move(message)};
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
