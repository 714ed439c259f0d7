#include "frontend/page/web_host.h"

#include <emscripten.h>

#include <cstring>

#include "frontend/base/digest.h"
#include "frontend/keys/keymap.h"
#include "frontend/platform/host_clock.h"

// The page's side of the host, called with views into the wasm memory. Each is
// optional, so the module also runs on a page that shows less.
//
// A changed picture to draw at the next animation frame: 64,000 palette
// indices and 256 RGB colours, which stay in place until the next call.
EM_JS(void, JsPresent,
      (const std::uint8_t* pixels, const std::uint8_t* palette, double frame, int pixelsChanged,
       int paletteChanged),
      {
        if (Module.present) {
          Module.present(HEAPU8.subarray(pixels, pixels + 64000),
                         HEAPU8.subarray(palette, palette + 768), frame, pixelsChanged,
                         paletteChanged);
        }
      });
// A frame written, as the capture outputs take it (only while the page asks).
EM_JS(void, JsFrameWritten, (const std::uint8_t* pixels, const std::uint8_t* palette, double frame),
      {
        if (Module.frameWritten) {
          Module.frameWritten(HEAPU8.subarray(pixels, pixels + 64000),
                              HEAPU8.subarray(palette, palette + 768), frame);
        }
      });
// The text page changed (or is shown anew): 2,000 cells, character in the low
// byte and attribute in the high, and the cursor. The page gets a copy.
EM_JS(void, JsText, (const std::uint16_t* cells, int column, int row), {
  if (Module.text) Module.text(HEAPU16.slice(cells >> 1, (cells >> 1) + 2000), column, row);
});
// Held by the player: resolves when the page resumes, steps, or stops the
// program; without a page player, after a short while.
EM_ASYNC_JS(void, JsWaitForPlayer, (), {
  if (Module.waitForPlayer)
    await Module.waitForPlayer();
  else
    await new Promise(function(resolve) { setTimeout(resolve, 16); });
});
// The PC waits for its clock: resolves at the page's next animation frame,
// after the page has drawn the latest picture presented; without a page that
// drives it so, after `ms` milliseconds.
EM_ASYNC_JS(void, JsNextFrame, (int ms), {
  if (Module.nextFrame)
    await Module.nextFrame();
  else
    await new Promise(function(resolve) { setTimeout(resolve, ms); });
});
EM_JS(void, JsModeSet, (int mode), {
  if (Module.modeSet) Module.modeSet(mode);
});
// A note of the player's to show (UTF-8).
EM_JS(void, JsNote, (const char* text), {
  if (Module.note) Module.note(UTF8ToString(text));
});
EM_JS(void, JsPowerOff, (int exitCode), {
  if (Module.powerOff) Module.powerOff(exitCode);
});
// The PC is off: the program's stack stays suspended for good.
EM_ASYNC_JS(void, JsSuspendForever, (), { await new Promise(function(){}); });

namespace host {
namespace {

constexpr std::uint64_t kNsPerMs = 1'000'000;
// The browser gets the thread back at least this often, even when frames run late.
constexpr std::uint64_t kMaxBusyNs = 50 * kNsPerMs;

}  // namespace

WebHost::WebHost()
    : RealTimeHost(player::PlayerSettings{}, player::FrameCache::Compare::kVersions) {}

void WebHost::KeepDigests(bool on) {
  if (on == keepDigests_) return;
  keepDigests_ = on;
  if (on) {
    Add(digests_);
  } else {
    Remove(digests_);
  }
}

void WebHost::Resumed() {
  while (stopped_) JsSuspendForever();
  lastYieldNs_ = MonotonicNs();
}

// The refreshes due by an animation frame run in it, and the page draws the
// last of them.
void WebHost::Sleep(std::uint64_t untilNs) {
  const std::uint64_t now = MonotonicNs();
  JsNextFrame(untilNs > now ? static_cast<int>((untilNs - now + kNsPerMs - 1) / kNsPerMs) : 0);
  Resumed();
}

void WebHost::Look() {
  // Frames that run late still give the browser the thread now and then.
  if (MonotonicNs() - lastYieldNs_ <= kMaxBusyNs) return;
  JsNextFrame(0);
  Resumed();
}

// Before the start frame: nothing is drawn, but the browser still gets the
// thread now and then.
void WebHost::LookUnseen() {
  emscripten_sleep(0);
  Resumed();
}

// Held by a part: the browser keeps the thread until the page acts.
void WebHost::WaitHeld(std::uint64_t /*untilNs*/) {
  JsWaitForPlayer();
  Resumed();
}

void WebHost::Retraced(const pc::Screen& screen) {
  if (written_) {
    onScreen_ ^= 1U;
    written_ = false;
  }
  if (screen.mode != pc::kModeGraphics && !player().Unseen()) PresentText(screen);
}

void WebHost::ShowPicture(player::FrameChange change) {
  if (!change.any()) return;
  JsPresent(kept().pixels(), kept().palette()[0].data(), static_cast<double>(frame()),
            change.pixels ? 1 : 0, change.palette ? 1 : 0);
}

void WebHost::PresentText(const pc::Screen& screen) {
  if (textValid_ && screen.textVersion == shownTextVersion_) return;
  shownTextVersion_ = screen.textVersion;
  textValid_ = true;
  JsText(screen.textPage.data(), screen.cursor.column, screen.cursor.row);
}

void WebHost::VideoBlockWritten(const pc::Screen& screen) {
  RealTimeHost::VideoBlockWritten(screen);
  if (frame() + 1 < player().startAt()) return;  // never on screen
  TakeSnapshot(frame(), screen);
}

void WebHost::TakeSnapshot(std::uint64_t frame, const pc::Screen& screen) {
  Snapshot& shot = snapshots_[onScreen_ ^ 1U];
  shot.frame = static_cast<std::uint32_t>(frame);
  std::memcpy(shot.pixels.data(), screen.pixels.data(), pc::kScreenBytes);
  shot.palette = *screen.palette;
  written_ = true;
  if (reportFrames_) JsFrameWritten(shot.pixels.data(), shot.palette[0].data(), shot.frame);
}

std::uint32_t WebHost::Digest() const {
  static const std::array<std::uint8_t, pc::kScreenBytes> kBlank{};
  const std::uint8_t* pixels = screen() != nullptr ? screen()->pixels.data() : kBlank.data();
  return Fnv1a32(pixels, pc::kScreenBytes);
}

void WebHost::ModeSet(const pc::Screen& screen) {
  kept().Forget();
  textValid_ = false;
  JsModeSet(screen.mode);
}

// The run is over and its parts finished (ComposedHost::End): the text page
// as the program left it is what the page shows from now on, the exit code
// goes to the page, and the program's stack stays suspended for good.
void WebHost::Concluded(int exitCode) {
  if (screen() != nullptr) {
    JsText(screen()->textPage.data(), screen()->cursor.column, screen()->cursor.row);
  }
  JsPowerOff(exitCode);
  for (;;) JsSuspendForever();
}

bool WebHost::Key(std::string_view domCode, bool down) {
  const std::optional<std::uint16_t> usage = keys::UsbUsageFromDomCode(domCode);
  if (!usage) return false;
  const std::optional<keys::KeyCode> key = keys::Set1FromUsbUsage(*usage);
  if (!key) return false;
  // A typematic repeat is one more press: the make code again, as a held key sends.
  player().Key(*key, down);
  // A flood cut short: the note shows on the page, once a flood.
  const player::PlayerState state = player().State();
  if (state.noteSerial != noteSerial_) {
    noteSerial_ = state.noteSerial;
    if (state.note == player::Player::kKeysDropped) JsNote(state.note.c_str());
  }
  return true;
}

}  // namespace host
