// The host every native front end is: what the PC tells it goes to its parts
// in order, and when a part asks to end (or restart) the run, the host
// unwinds the program's stack to RunProgram, which finishes the parts. The
// headless and window front ends are this plus their own Idle, and the
// window its own picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "frontend/base/frame_counter.h"
#include "frontend/base/part.h"
#include "pc/host.h"

namespace host {

class ComposedHost : public pc::Host {
 public:
  // Parts are called in the order they were added; they outlive the run.
  void Add(Part& part) { parts_.push_back(&part); }
  // Puts `parts`, in their order, before those added so far.
  void AddFront(std::initializer_list<Part*> parts) { parts_.insert(parts_.begin(), parts); }
  const std::vector<Part*>& parts() const { return parts_; }

  // The host's own checks, before its parts prepare (a display to open).
  // Once it has succeeded, later calls do nothing.
  virtual Request Prepare() { return {}; }
  // Prepare refused for want of a display (none named, or none that can be
  // reached), rather than for a fault: another front end may take over.
  virtual bool NoDisplay() const { return false; }
  // The host's own files, after its parts have prepared and before they open.
  virtual Request Open() { return {}; }
  // A part refused the run after the host's Open: remove what it started.
  virtual void Abandon() {}
  // The host's own finishing, before its parts finish; as Part::Finish.
  virtual Request Finish(int /*exitCode*/) { return {}; }

  void Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  void Retrace(const pc::Screen& screen) override;
  void VideoBlockWritten(const pc::Screen& screen) override;
  void WaitingForKeystroke() override;
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override;
  void WriteStandardError(const std::uint8_t* data, std::size_t size) override;
  [[noreturn]] void PowerOff(int exitCode) override;

  std::uint64_t frame() const { return frames_.frames(); }
  const FrameCounter& frames() const { return frames_; }

 protected:
  // The parts have delivered no keystroke to the waiting BIOS. A real-time
  // host lets the PC idle (and takes keys meanwhile); headless ends the run.
  virtual void NoKeystroke() {}
  // Ends the run with `exitCode` and, when given, one line naming the reason.
  [[noreturn]] void End(int exitCode, std::string message = {});
  // Carries out what a part asked: ends or restarts the run, prints a note.
  // True when the part holds the PC.
  bool Follow(Request request);
  // Ends the run with the signal's exit code if SIGINT or SIGTERM has arrived.
  void CheckSignals();
  // Every part's Idle hook; true when one of them holds the PC.
  bool PartsHold(Pacer* pacer);

  pc::KeyboardInput* keyboard() const { return keyboard_; }
  const pc::Screen* screen() const { return screen_; }

 private:
  std::vector<Part*> parts_;
  FrameCounter frames_;
  pc::KeyboardInput* keyboard_ = nullptr;
  const pc::Screen* screen_ = nullptr;
};

}  // namespace host
