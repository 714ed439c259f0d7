#include "frontend/page/web_host.h"

#include <emscripten.h>

#include <cstring>

#include "frontend/base/digest.h"
#include "frontend/keys/keymap.h"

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
EM_JS(void, JsWrite, (int handle, const std::uint8_t* data, std::size_t size), {
  if (Module.write) Module.write(handle, HEAPU8.slice(data, data + size));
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

// performance.now(), in nanoseconds.
std::uint64_t NowNs() {
  return static_cast<std::uint64_t>(emscripten_get_now() * static_cast<double>(kNsPerMs));
}

}  // namespace

WebHost::WebHost() : player_(player::PlayerSettings{}), parts_{&player_} {}

void WebHost::KeepDigests(bool on) {
  if (on == keepDigests_) return;
  keepDigests_ = on;
  if (on) {
    parts_.push_back(&digests_);
  } else {
    std::erase(parts_, static_cast<Part*>(&digests_));
  }
}

void WebHost::Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) {
  screen_ = &screen;
  frames_.Restart();
  for (Part* part : parts_) part->Started(keyboard, screen);
}

void WebHost::Say(const std::string& message) {
  const std::string line = "vorlund: " + message + "\n";
  // Handle 3: a note of the host's, not the PC's (whose standard output and
  // error are on its text page already).
  JsWrite(3, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
}

bool WebHost::Follow(const Request& request) {
  switch (request.kind) {
    case Request::Kind::kGoOn:
      if (!request.message.empty()) Say(request.message);
      return false;
    case Request::Kind::kEnd:
      if (!request.message.empty()) Say(request.message);
      PowerOff(request.exitCode);
    case Request::Kind::kHold:
      return true;
    case Request::Kind::kRestart:
      // The page starts afresh by instantiating the module again; it never
      // asks the player for a restart.
      return false;
  }
  return false;
}

void WebHost::Idle(std::uint64_t deadlineNs) {
  while (stopped_) JsSuspendForever();
  if (player_.Unseen()) {
    // Before the start frame: no pacing (nothing holds there), but the
    // browser still gets the thread now and then.
    for (Part* part : parts_) Follow(part->Idle(&pacer_));
    pacer_.StartAt(deadlineNs, NowNs());
    if (NowNs() - lastYieldNs_ > kMaxBusyNs) {
      emscripten_sleep(0);
      lastYieldNs_ = NowNs();
    }
    return;
  }
  Wait(deadlineNs);
}

void WebHost::Wait(std::uint64_t deadlineNs) {
  bool slept = false;
  bool held = false;
  for (;;) {
    bool hold = false;
    for (Part* part : parts_) hold = Follow(part->Idle(&pacer_)) || hold;
    if (!hold) break;
    // Held by a part: the browser keeps the thread until the page acts.
    JsWaitForPlayer();
    while (stopped_) JsSuspendForever();
    held = true;
    slept = true;
  }
  // The held time and the steps never happened for the clock: it starts again
  // from the next deadline.
  const player::Speed& speed = player::kSpeeds[player_.speed()];
  if (held) pacer_.SetRate(speed.virtualNs, speed.hostNs);
  std::uint64_t now = NowNs();
  // Paused, a step runs unpaced. Otherwise the refreshes due by an animation
  // frame run in it, and the page draws the last of them.
  if (!player_.paused()) {
    const std::uint64_t due = pacer_.Deadline(deadlineNs, now);
    while (now < due) {
      JsNextFrame(static_cast<int>((due - now + kNsPerMs - 1) / kNsPerMs));
      while (stopped_) JsSuspendForever();
      slept = true;
      now = NowNs();
    }
  }
  if (!slept && now - lastYieldNs_ > kMaxBusyNs) {
    JsNextFrame(0);
    while (stopped_) JsSuspendForever();
    now = NowNs();
    slept = true;
  }
  if (slept) lastYieldNs_ = now;
}

void WebHost::Retrace(const pc::Screen& screen) {
  for (Part* part : parts_) part->Retrace(screen);
  if (written_) {
    onScreen_ ^= 1U;
    written_ = false;
  }
  if (player_.Unseen()) return;  // not yet at the start frame
  if (screen.mode == pc::kModeGraphics) {
    Present(screen);
  } else {
    PresentText(screen);
  }
}

void WebHost::Present(const pc::Screen& screen) {
  const bool pixelsChanged = !shownValid_ || screen.pixelsVersion != shownPixelsVersion_;
  const bool paletteChanged = !shownValid_ || screen.paletteVersion != shownPaletteVersion_;
  if (!pixelsChanged && !paletteChanged) return;
  if (pixelsChanged) std::memcpy(shownPixels_.data(), screen.pixels.data(), pc::kScreenBytes);
  if (paletteChanged) shownPalette_ = *screen.palette;
  shownPixelsVersion_ = screen.pixelsVersion;
  shownPaletteVersion_ = screen.paletteVersion;
  shownValid_ = true;
  JsPresent(shownPixels_.data(), shownPalette_[0].data(), static_cast<double>(frames_.frames()),
            pixelsChanged ? 1 : 0, paletteChanged ? 1 : 0);
}

void WebHost::PresentText(const pc::Screen& screen) {
  if (textValid_ && screen.textVersion == shownTextVersion_) return;
  shownTextVersion_ = screen.textVersion;
  textValid_ = true;
  JsText(screen.textPage.data(), screen.cursor.column, screen.cursor.row);
}

void WebHost::VideoBlockWritten(const pc::Screen& screen) {
  const std::uint64_t frame = frames_.Presented();
  for (Part* part : parts_) Follow(part->Presented(frame, screen));
  if (frame + 1 < player_.startAt()) return;  // never on screen
  TakeSnapshot(frame, screen);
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
  const std::uint8_t* pixels = screen_ != nullptr ? screen_->pixels.data() : kBlank.data();
  return Fnv1a32(pixels, pc::kScreenBytes);
}

void WebHost::ModeSet(const pc::Screen& screen) {
  shownValid_ = false;
  textValid_ = false;
  JsModeSet(screen.mode);
}

void WebHost::WaitingForKeystroke() {
  for (Part* part : parts_) Follow(part->WaitingForKeystroke());
}

int WebHost::WriteStandardOutput(const std::uint8_t* data, std::size_t size) {
  JsWrite(1, data, size);
  return 0;
}

void WebHost::WriteStandardError(const std::uint8_t* data, std::size_t size) {
  JsWrite(2, data, size);
}

void WebHost::PowerOff(int exitCode) {
  for (Part* part : parts_) {
    const Request request = part->Finish(exitCode);
    if (!request.message.empty()) Say(request.message);
  }
  // The text page as the program left it: what the page shows from now on.
  if (screen_ != nullptr) {
    JsText(screen_->textPage.data(), screen_->cursor.column, screen_->cursor.row);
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
  player_.Key(*key, down);
  return true;
}

}  // namespace host
