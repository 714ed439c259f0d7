// A part of a front end: one job (counting frames, typing a key script,
// capturing, recording, the summary) that every front end composes with the
// others instead of inheriting it. A front end's host calls each of its parts,
// in order, at the moments below; a part never reads the machine, only what
// it is handed. Parts take no exceptions and no command-line library, so the
// page can compose them too.
//
// Where the player and the terminal front end plug in: a part's Idle hook is
// called on every pass of a real-time host's wait. To pause, it answers Hold
// and the host keeps the PC inside Idle (its clock stopped, its own events
// still flowing) and asks again; to change the speed, it sets the rate of the
// pacer it is handed there (Pacer::SetRate); to restart, or start afresh at a
// frame, it answers Restart and the run boots a fresh PC (natively by
// unwinding the program's stack to the run loop, RunProgram; the page by
// instantiating the module again). A front end that shows the PC otherwise
// (a terminal) is a host composed of the same parts, with its own Retrace
// and Idle.
//
// What can fail returns the one result type (platform/result.h): the checks
// before a run (Prepare, Open) a Status, and the hooks during and at the end
// of a run a Result<Request>. A failure there ends the run with its exit code
// and its one-line reason; a Request is what the hook asks when nothing
// failed.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "frontend/platform/result.h"
#include "pc/keyboard_input.h"
#include "pc/screen.h"

namespace host {

class Pacer;

// What a hook asks of the run when nothing failed.
struct Request {
  enum class Kind : std::uint8_t {
    kGoOn,     // nothing; `note`, when given, is a note for standard error
    kEnd,      // end the run with `exitCode`, as an ordinary end (nothing failed)
    kHold,     // keep the PC inside Idle and ask again (real-time hosts)
    kRestart,  // boot a fresh PC and run the program again
  };
  Kind kind = Kind::kGoOn;
  int exitCode = 0;
  // Printed by the top of the run as "vorlund: NOTE"; empty: nothing to say.
  std::string note;

  static Request GoOn() { return {}; }
  static Request Note(std::string note) { return {Kind::kGoOn, 0, std::move(note)}; }
  static Request End(int exitCode) { return {Kind::kEnd, exitCode, {}}; }
  static Request Hold() { return {Kind::kHold, 0, {}}; }
  static Request Restart() { return {Kind::kRestart, 0, {}}; }
};

class Part {
 public:
  virtual ~Part() = default;

  // Before the PC first boots: checks that refuse a run, creating nothing
  // that must be finished (a folder at most).
  virtual Status Prepare() { return {}; }
  // Once every part has prepared: files the run writes are started.
  virtual Status Open() { return {}; }
  // The PC has booted (again, after a restart): keys go to `keyboard`, and
  // `screen` follows the PC. A part forgets what an earlier boot left here.
  virtual void Started(pc::KeyboardInput& /*keyboard*/, const pc::Screen& /*screen*/) {}
  // Frame `frame` has been presented: `screen` holds it.
  virtual Result<Request> Presented(std::uint64_t /*frame*/, const pc::Screen& /*screen*/) {
    return {};
  }
  // A vertical retrace: `screen` is what the monitor shows for the next refresh.
  virtual void Retrace(const pc::Screen& /*screen*/) {}
  // The BIOS waits for a keystroke and its ring is empty.
  virtual Result<Request> WaitingForKeystroke() { return {}; }
  // A real-time host waits for its clock: see the top of this file. `pacer`
  // is null in a host without one (headless), which never holds.
  virtual Result<Request> Idle(Pacer* /*pacer*/) { return {}; }
  // The run ends with `exitCode`. A part finishes what it writes; a failure
  // (a file could not be finished), or kEnd, changes the exit code.
  virtual Result<Request> Finish(int /*exitCode*/) { return {}; }
  // Whether the part reads the pixels of the screens it is handed (a headless
  // run whose parts all answer no spares the PC copying them; see
  // pc::Host::ReadsPixels). A part that does not say reads them.
  virtual bool ReadsPixels() const { return true; }
};

}  // namespace host
