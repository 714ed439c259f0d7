// The module's side of a front-end module's table (front_end_table.h): a
// front end derives from FrontEndModule, implements the real-time host's
// hooks as it would on the host itself (realtime_host.h), and calls what the
// host offers (keys, the player's state, the picture, the end of the run)
// through the members below, which go through the table. Compiled into each
// module, never into the program.
//
// End, and a host call that ended the run, unwind the module's own stack to
// the table's function (UnwindRun, base/run_end.h), which returns the
// outcome; nothing is thrown across the table.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "frontend/base/part.h"
#include "frontend/base/run_end.h"
#include "frontend/keys/key_router.h"
#include "frontend/player/frame_cache.h"
#include "frontend/player/front_end_table.h"
#include "frontend/player/player.h"
#include "pc/dac.h"
#include "pc/screen.h"

namespace host::player {

inline void SetModuleText(VorlundModuleError& error, const std::string& text) {
  const std::size_t n = std::min(text.size(), sizeof error.text - 1);
  std::memcpy(error.text, text.data(), n);
  error.text[n] = '\0';
}

inline pc::Screen ScreenOf(const VorlundScreen& view) {
  return pc::Screen{static_cast<std::uint8_t>(view.mode),
                    std::span<const std::uint8_t, pc::kScreenBytes>(view.pixels, pc::kScreenBytes),
                    reinterpret_cast<const pc::Palette8*>(view.palette),
                    view.pixelsVersion,
                    view.paletteVersion,
                    std::span<const std::uint16_t, pc::kTextCells>(view.textPage, pc::kTextCells),
                    pc::TextCursor{view.cursorColumn, view.cursorRow},
                    view.textVersion};
}

class FrontEndModule {
 public:
  explicit FrontEndModule(const VorlundHostCalls& calls) : calls_(calls) {}
  virtual ~FrontEndModule() = default;
  FrontEndModule(const FrontEndModule&) = delete;
  FrontEndModule& operator=(const FrontEndModule&) = delete;

  // As ComposedHost's.
  virtual Status Prepare() { return {}; }
  virtual bool NoDisplay() const { return false; }
  virtual Result<Request> Finish(int /*exitCode*/) { return {}; }
  virtual void ModeSet(const pc::Screen& /*screen*/) {}
  // The program has ended: before the host powers off.
  virtual void PowerOff() {}

  // As RealTimeHost's hooks.
  virtual void Sleep(std::uint64_t untilNs) = 0;
  virtual void WaitHeld(std::uint64_t untilNs) = 0;
  virtual void Look() {}
  virtual std::uint64_t Pass(std::uint64_t& /*nowNs*/) { return UINT64_MAX; }
  virtual void LookUnseen() {}
  virtual void PlayerChanged() {}
  virtual void HoldBegins() {}
  virtual void WhileHeld() {}
  virtual void HoldEnds() {}
  virtual void Retraced(const pc::Screen& /*screen*/) {}
  virtual bool Showing() const { return true; }
  virtual void ShowPicture(FrameChange change) = 0;
  virtual void ToggleHelp() {}
  virtual void ToggleFullscreen() {}
  // An output's note (a screenshot saved), for a front end that shows it.
  virtual void Take(const VorlundCaptureEvent& /*event*/) {}

 protected:
  // The host's player, as far as a front end reads it.
  class PlayerView {
   public:
    explicit PlayerView(const VorlundHostCalls& calls) : calls_(calls) {}
    PlayerState State() const {
      const VorlundPlayerState state = Read();
      PlayerState out;
      out.paused = state.paused != 0;
      out.speed = state.speed;
      out.fastForward = state.fastForward != 0;
      out.frame = state.frame;
      out.startAt = state.startAt;
      out.note = state.note != nullptr ? state.note : "";
      out.noteSerial = state.noteSerial;
      return out;
    }
    bool paused() const { return Read().paused != 0; }
    bool Unseen() const { return Read().unseen != 0; }

   private:
    VorlundPlayerState Read() const {
      VorlundPlayerState state{};
      calls_.playerState(calls_.host, &state);
      return state;
    }
    const VorlundHostCalls& calls_;
  };

  // The host's picture of the last retrace.
  class PictureView {
   public:
    explicit PictureView(const VorlundHostCalls& calls) : calls_(calls) {
      calls_.picture(calls_.host, &picture_);
    }
    bool have() const { return picture_.have != 0; }
    const std::uint8_t* pixels() const { return picture_.pixels; }
    const pc::Palette8& palette() const {
      return *reinterpret_cast<const pc::Palette8*>(picture_.palette);
    }
    void Forget() { calls_.forgetPicture(calls_.host); }
    void Blank() { calls_.blankPicture(calls_.host); }

   private:
    const VorlundHostCalls& calls_;
    VorlundPicture picture_{};
  };

  [[noreturn]] static void End(int exitCode, std::string message = {}) {
    UnwindRun({RunEnded::Kind::kEnd, exitCode, std::move(message)});
  }
  void Report(const std::string& message) const { calls_.report(calls_.host, message.c_str()); }
  void CheckSignals() const { Unless(calls_.checkSignals(calls_.host)); }
  void HandleKey(const keys::KeyEvent& event) const {
    const VorlundKey key{event.usage, event.pressed ? std::uint8_t{1} : std::uint8_t{0},
                         event.ctrl ? std::uint8_t{1} : std::uint8_t{0},
                         event.alt ? std::uint8_t{1} : std::uint8_t{0}};
    Unless(calls_.key(calls_.host, &key));
  }
  void ReleaseKeys() const { Unless(calls_.releaseKeys(calls_.host)); }
  // The host's screen, taken and shown as at a retrace.
  void ShowScreen() const { Unless(calls_.showScreen(calls_.host)); }
  void Presented(std::uint64_t startNs, std::uint64_t endNs) const {
    Unless(calls_.presented(calls_.host, startNs, endNs));
  }
  [[noreturn]] void EndRunNow(int exitCode, const std::string& message) const {
    calls_.endNow(calls_.host, exitCode, message.c_str());
    std::abort();  // never reached: endNow ends the process
  }
  // The screen as the PC shows it now; null before it boots.
  const pc::Screen* screen() {
    VorlundScreen view{};
    if (calls_.screen(calls_.host, &view) == 0) return nullptr;
    screen_.emplace(ScreenOf(view));
    return &*screen_;
  }
  PlayerView player() const { return PlayerView(calls_); }
  PictureView frame() const { return PictureView(calls_); }

 private:
  static void Unless(int goOn) {
    if (goOn == 0) UnwindRun({RunEnded::Kind::kUnwound, 0, {}});
  }

  const VorlundHostCalls& calls_;
  std::optional<pc::Screen> screen_;
};

namespace module_table {

// Runs `step`, and returns in `outcome` what it asked of the run.
template <typename Step>
void Outcome(VorlundOutcome* outcome, Step&& step) {
  *outcome = VorlundOutcome{};
  try {
    step();
  } catch (const RunEnded& ended) {
    // A module never restarts a run: only the host's player asks for that.
    outcome->kind = ended.kind == RunEnded::Kind::kEnd ? VORLUND_END : VORLUND_UNWIND;
    outcome->exitCode = ended.exitCode;
    SetModuleText(outcome->message, ended.message);
  } catch (const std::bad_alloc&) {
    outcome->kind = VORLUND_END;
    outcome->exitCode = 1;
    SetModuleText(outcome->message, std::string("cannot go on: ") + std::strerror(ENOMEM));
  }
}

// What a hook answered, as the table says it: a failure or an end is
// VORLUND_END with its exit code (and reason), a note VORLUND_NOTE.
inline void FromAnswer(const Result<Request>& answer, VorlundOutcome* outcome) {
  if (!answer.ok()) {
    outcome->kind = VORLUND_END;
    outcome->exitCode = answer.exitCode();
    SetModuleText(outcome->message, answer.message());
    return;
  }
  const Request& request = answer.value();
  if (request.kind == Request::Kind::kEnd) {
    outcome->kind = VORLUND_END;
    outcome->exitCode = request.exitCode;
  } else if (!request.note.empty()) {
    outcome->kind = VORLUND_NOTE;
  }
  SetModuleText(outcome->message, request.note);
}

inline void FromAnswer(const Status& status, VorlundOutcome* outcome) {
  if (status.ok()) return;
  outcome->kind = VORLUND_END;
  outcome->exitCode = status.exitCode();
  SetModuleText(outcome->message, status.message());
}

}  // namespace module_table
}  // namespace host::player

struct VorlundFrontEnd {
  std::unique_ptr<host::player::FrontEndModule> module;
};

namespace host::player {

// The table of a module whose front end is `FrontEnd`, made from the
// settings and the host's calls.
template <typename FrontEnd>
const VorlundModuleHeader* FrontEndTable() {
  using module_table::Outcome;
  static constexpr VorlundFrontEndTable kTable = {
      {VORLUND_MODULE_MAGIC, VORLUND_MODULE_FRONT_END, VORLUND_FRONT_END_INTERFACE,
       sizeof(VorlundFrontEndTable)},
      [](const VorlundFrontEndSettings* settings, const VorlundHostCalls* calls,
         VorlundModuleError* error) -> VorlundFrontEnd* {
        try {
          return new VorlundFrontEnd{std::make_unique<FrontEnd>(*settings, *calls)};
        } catch (const std::bad_alloc&) {
          SetModuleText(*error, std::strerror(ENOMEM));
          return nullptr;
        }
      },
      [](VorlundFrontEnd* f) { delete f; },
      [](VorlundFrontEnd* f, VorlundOutcome* o) {
        Outcome(o, [&] { module_table::FromAnswer(f->module->Prepare(), o); });
      },
      [](VorlundFrontEnd* f) { return f->module->NoDisplay() ? 1 : 0; },
      [](VorlundFrontEnd* f, std::int32_t exitCode, VorlundOutcome* o) {
        Outcome(o, [&] { module_table::FromAnswer(f->module->Finish(exitCode), o); });
      },
      [](VorlundFrontEnd* f, const VorlundScreen* s, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->ModeSet(ScreenOf(*s)); });
      },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->PowerOff(); }); },
      [](VorlundFrontEnd* f, std::uint64_t until, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->Sleep(until); });
      },
      [](VorlundFrontEnd* f, std::uint64_t until, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->WaitHeld(until); });
      },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->Look(); }); },
      [](VorlundFrontEnd* f, std::uint64_t* now, VorlundOutcome* o) {
        std::uint64_t wake = UINT64_MAX;
        Outcome(o, [&] { wake = f->module->Pass(*now); });
        return wake;
      },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->LookUnseen(); }); },
      [](VorlundFrontEnd* f, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->PlayerChanged(); });
      },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->HoldBegins(); }); },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->WhileHeld(); }); },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->HoldEnds(); }); },
      [](VorlundFrontEnd* f, const VorlundScreen* s, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->Retraced(ScreenOf(*s)); });
      },
      [](VorlundFrontEnd* f) { return f->module->Showing() ? 1 : 0; },
      [](VorlundFrontEnd* f, std::int32_t pixels, std::int32_t palette, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->ShowPicture({pixels != 0, palette != 0}); });
      },
      [](VorlundFrontEnd* f, VorlundOutcome* o) { Outcome(o, [&] { f->module->ToggleHelp(); }); },
      [](VorlundFrontEnd* f, VorlundOutcome* o) {
        Outcome(o, [&] { f->module->ToggleFullscreen(); });
      },
      [](VorlundFrontEnd* f, const VorlundCaptureEvent* event) {
        try {
          f->module->Take(*event);
        } catch (const std::bad_alloc&) {
          // a note fewer on the picture; it went to standard error
        }
      },
  };
  return &kTable.header;
}

}  // namespace host::player
