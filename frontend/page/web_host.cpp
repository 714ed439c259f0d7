#include "frontend/page/web_host.h"

#include <emscripten.h>

#include "frontend/core/digest.h"
#include "frontend/keys/keymap.h"
#include "pc/machine.h"
#include "pc/vga_timing.h"

// The page's side of the host, called with views into the wasm memory. Each is
// optional, so the module also runs on a page that shows less.
EM_JS(void, JsPresent, (const std::uint8_t* rgba, int width, int height), {
  if (Module.present)
    Module.present(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height);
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
  std::uint64_t now = NowNs();
  const std::uint64_t due = pacer_.Deadline(deadlineNs, now);
  bool slept = false;
  while (now < due) {
    emscripten_sleep(static_cast<unsigned>((due - now + kNsPerMs - 1) / kNsPerMs));
    slept = true;
    now = NowNs();
  }
  if (!slept && now - lastYieldNs_ > kMaxBusyNs) {
    emscripten_sleep(0);
    now = NowNs();
    slept = true;
  }
  if (slept) lastYieldNs_ = now;
}

void WebHost::Retrace() {
  const pc::Machine& machine = pc::machine;
  if (machine.video.mode != pc::kModeGraphics) return;
  const pc::Palette8 palette = pc::ExpandPalette(machine.dac);
  for (std::uint32_t i = 0; i < pc::kScreenBytes; ++i) {
    const auto& rgb = palette[machine.video.memory[i]];
    std::uint8_t* out = &rgba_[static_cast<std::size_t>(i) * 4];
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    out[3] = 0xFF;
  }
  JsPresent(rgba_.data(), pc::kScreenWidth, pc::kScreenHeight);
}

void WebHost::VideoBlockWritten() {
  ++frame_;
  digests_[frame_ % kKeptDigests] = Fnv1a32(pc::machine.video.memory.data(), pc::kScreenBytes);
}

std::int64_t WebHost::DigestOfFrame(std::uint64_t frame) const {
  if (frame == 0 || frame > frame_ || frame_ - frame >= kKeptDigests) return -1;
  return digests_[frame % kKeptDigests];
}

void WebHost::ModeSet(std::uint8_t mode) {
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
