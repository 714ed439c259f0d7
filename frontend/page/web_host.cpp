#include "frontend/page/web_host.h"

#include <emscripten.h>

#include <cstring>

#include "frontend/core/digest.h"
#include "frontend/keys/keymap.h"
#include "pc/machine.h"
#include "pc/vga_timing.h"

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
// Paused: resolves when the page resumes, steps, or stops the program.
EM_ASYNC_JS(void, JsWaitForPlayer, (), {
  if (Module.waitForPlayer) await Module.waitForPlayer();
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

void WebHost::Idle(std::uint64_t deadlineNs) {
  taps_.ProgramRan(pc::machine.keyboard);
  while (stopped_) JsSuspendForever();
  if (player_.Unseen(frame_)) {
    // Before the start frame: no pacing, but the browser still gets the
    // thread now and then.
    const std::uint64_t now = NowNs();
    if (now - lastYieldNs_ > kMaxBusyNs) {
      emscripten_sleep(0);
      lastYieldNs_ = NowNs();
    }
    return;
  }
  Wait(deadlineNs);
}

void WebHost::Wait(std::uint64_t deadlineNs) {
  bool slept = false;
  for (;;) {
    if (player_.Holding()) {
      JsWaitForPlayer();
      while (stopped_) JsSuspendForever();
      // The paused time and the steps never happened for the clock.
      pacer_ = Pacer{};
      slept = true;
      continue;
    }
    if (player_.Stepping()) break;
    const std::uint64_t now = player_.ScaledNow(NowNs());
    const std::uint64_t due = pacer_.Deadline(deadlineNs, now);
    if (now >= due) break;
    const std::uint64_t wait = player_.RealSpan(due - now);
    emscripten_sleep(static_cast<unsigned>((wait + kNsPerMs - 1) / kNsPerMs));
    slept = true;
    while (stopped_) JsSuspendForever();
  }
  std::uint64_t now = NowNs();
  if (!slept && now - lastYieldNs_ > kMaxBusyNs) {
    emscripten_sleep(0);
    now = NowNs();
    slept = true;
  }
  if (slept) lastYieldNs_ = now;
}

void WebHost::Retrace() {
  if (written_) {
    onScreen_ ^= 1U;
    written_ = false;
  }
  if (frame_ < player_.startFrame()) return;  // not yet at the start frame
  player_.Shown();
  if (pc::machine.video.mode != pc::kModeGraphics) return;
  Present();
}

void WebHost::Present() {
  const pc::Machine& machine = pc::machine;
  const pc::Palette8 palette = pc::ExpandPalette(machine.dac);
  const bool pixelsChanged =
      !shownValid_ ||
      std::memcmp(shownPixels_.data(), machine.video.memory.data(), pc::kScreenBytes) != 0;
  const bool paletteChanged = !shownValid_ || palette != shownPalette_;
  if (!pixelsChanged && !paletteChanged) return;
  if (pixelsChanged)
    std::memcpy(shownPixels_.data(), machine.video.memory.data(), pc::kScreenBytes);
  shownPalette_ = palette;
  shownValid_ = true;
  JsPresent(shownPixels_.data(), shownPalette_[0].data(), static_cast<double>(frame_),
            pixelsChanged ? 1 : 0, paletteChanged ? 1 : 0);
}

void WebHost::VideoBlockWritten() {
  ++frame_;
  if (keepDigests_) {
    digests_[frame_ % kKeptDigests] = Fnv1a32(pc::machine.video.memory.data(), pc::kScreenBytes);
  }
  if (player_.Unseen(frame_)) return;
  TakeSnapshot();
}

void WebHost::TakeSnapshot() {
  Snapshot& shot = snapshots_[onScreen_ ^ 1U];
  shot.frame = static_cast<std::uint32_t>(frame_);
  std::memcpy(shot.pixels.data(), pc::machine.video.memory.data(), pc::kScreenBytes);
  shot.palette = pc::ExpandPalette(pc::machine.dac);
  written_ = true;
  if (reportFrames_) JsFrameWritten(shot.pixels.data(), shot.palette[0].data(), shot.frame);
}

std::int64_t WebHost::DigestOfFrame(std::uint64_t frame) const {
  if (!keepDigests_ || frame == 0 || frame > frame_ || frame_ - frame >= kKeptDigests) return -1;
  return digests_[frame % kKeptDigests];
}

void WebHost::ModeSet(std::uint8_t mode) {
  shownValid_ = false;
  JsModeSet(mode);
}

void WebHost::WaitForKeystroke() {
  // The BIOS asks again after every refresh; keys arrive while the host sleeps.
  pc::machine.IdleUntil(pc::NextRetraceStart(pc::machine.nowNs));
}

int WebHost::WriteStandardOutput(const std::uint8_t* data, std::size_t size) {
  JsWrite(1, data, size);
  return 0;
}

void WebHost::WriteStandardError(const std::uint8_t* data, std::size_t size) {
  JsWrite(2, data, size);
}

void WebHost::PowerOff(int exitCode) {
  JsPowerOff(exitCode);
  for (;;) JsSuspendForever();
}

bool WebHost::Key(std::string_view domCode, bool down) {
  const std::optional<std::uint16_t> usage = UsbUsageFromDomCode(domCode);
  if (!usage) return false;
  const std::optional<KeyCode> key = Set1FromUsbUsage(*usage);
  if (!key) return false;
  // A typematic repeat is one more press: the make code again, as a held key sends.
  taps_.Send(pc::machine.keyboard, *usage, *key, down);
  return true;
}

}  // namespace host
