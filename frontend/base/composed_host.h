// The host every front end is: what the PC tells it goes to its parts in
// order, and when a part asks to end (or restart) the run, the host ends it
// from within the program's stack (End: natively by unwinding it to
// RunProgram, which finishes the parts; on the page, built without
// exceptions, by finishing them there and then). Headless is this plus its
// own Idle; the window, the terminal and the page are a real-time host
// (frontend/player/realtime_host.h).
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
  void Remove(const Part& part) { std::erase(parts_, &part); }
  const std::vector<Part*>& parts() const { return parts_; }

  // The host's own checks, before its parts prepare (a display to open).
  // Once it has succeeded, later calls do nothing.
  virtual Status Prepare() { return {}; }
  // Prepare refused for want of a display (none named, or none that can be
  // reached), rather than for a fault: another front end may take over.
  virtual bool NoDisplay() const { return false; }
  // The host's own files, after its parts have prepared and before they open.
  virtual Status Open() { return {}; }
  // A part refused the run after the host's Open: remove what it started.
  virtual void Abandon() {}
  // The host's own finishing, before its parts finish; as Part::Finish.
  virtual Result<Request> Finish(int /*exitCode*/) { return {}; }

  void Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  void Retrace(const pc::Screen& screen) override;
  void VideoBlockWritten(const pc::Screen& screen) override;
  void WaitingForKeystroke() override;
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override;
  void WriteStandardError(const std::uint8_t* data, std::size_t size) override;
  [[noreturn]] void PowerOff(int exitCode) override;

  // Finishes the host and then its parts, after reporting `message` (when
  // given): the exit code as the parts have left it. Natively through
  // FinishRun (run_end.h), so that one thread alone finishes a run.
  int Conclude(int exitCode, const std::string& message);

  std::uint64_t frame() const { return frames_.frames(); }
  const FrameCounter& frames() const { return frames_; }

 protected:
  // The parts have had their turn at the BIOS's wait for a keystroke. A
  // real-time host lets the PC idle (and takes keys meanwhile); headless ends
  // the run when they delivered none.
  virtual void KeystrokeWaited() {}
  // Ends the run with `exitCode` and, when given, one line naming the reason.
  // Where a run ends from inside the program's stack: see composed_host.cpp.
  [[noreturn]] void End(int exitCode, std::string message = {});
  // Boots a fresh PC and runs the program again (natively; the page starts
  // afresh by instantiating its module again, and goes on here).
  void Restart();
  // Carries out what a part asked: ends the run on a failure (or when asked),
  // restarts it, prints a note. True when the part holds the PC.
  bool Follow(Result<Request> answer);
  // Ends the run with the signal's exit code if SIGINT or SIGTERM has arrived.
  void CheckSignals();
  // Every part's Idle hook; true when one of them holds the PC.
  bool PartsHold(Pacer* pacer);

  pc::KeyboardInput* keyboard() const { return keyboard_; }
  const pc::Screen* screen() const { return screen_; }

#if !defined(__cpp_exceptions)
  // Built without exceptions: the run has ended with `exitCode` and the host
  // and its parts are finished. The front end hands the result on and never
  // returns into the program.
  [[noreturn]] virtual void Concluded(int exitCode) = 0;
#endif

 private:
  std::vector<Part*> parts_;
  FrameCounter frames_;
  pc::KeyboardInput* keyboard_ = nullptr;
  const pc::Screen* screen_ = nullptr;
};

}  // namespace host
