#include "frontend/page/web_host.h"

#include <emscripten.h>

#include "frontend/core/digest.h"
#include "frontend/keys/keymap.h"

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

WebHost::WebHost() : parts_{&digests_} {}

void WebHost::Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) {
  keyboard_ = &keyboard;
  screen_ = &screen;
  frames_.Restart();
  for (Part* part : parts_) part->Started(keyboard, screen);
}

void WebHost::Say(const std::string& message) {
  const std::string line = "vorlund: " + message + "\n";
  JsWrite(2, reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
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
      // The page starts afresh by instantiating the module again; none of
      // its parts asks for it yet.
      return false;
  }
  return false;
}

void WebHost::Idle(std::uint64_t deadlineNs) {
  if (keyboard_ != nullptr) taps_.ProgramRan(*keyboard_);
  std::uint64_t now = NowNs();
  bool slept = false;
  for (;;) {
    bool hold = false;
    for (Part* part : parts_) hold = Follow(part->Idle(&pacer_)) || hold;
    if (!hold) break;
    // Held by a part: the clock stops and the browser keeps the thread.
    pacer_.Pause(now);
    emscripten_sleep(16);
    now = NowNs();
    slept = true;
  }
  if (pacer_.paused()) pacer_.Resume(now);
  const std::uint64_t due = pacer_.Deadline(deadlineNs, now);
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

void WebHost::Retrace(const pc::Screen& screen) {
  for (Part* part : parts_) part->Retrace(screen);
  if (screen.mode != pc::kModeGraphics) return;
  const pc::Palette8& palette = *screen.palette;
  for (std::uint32_t i = 0; i < pc::kScreenBytes; ++i) {
    const auto& rgb = palette[screen.pixels[i]];
    std::uint8_t* out = &rgba_[static_cast<std::size_t>(i) * 4];
    out[0] = rgb[0];
    out[1] = rgb[1];
    out[2] = rgb[2];
    out[3] = 0xFF;
  }
  JsPresent(rgba_.data(), pc::kScreenWidth, pc::kScreenHeight);
}

void WebHost::VideoBlockWritten(const pc::Screen& screen) {
  const std::uint64_t frame = frames_.Presented();
  for (Part* part : parts_) Follow(part->Presented(frame, screen));
}

std::uint32_t WebHost::Digest() const {
  static const std::array<std::uint8_t, pc::kScreenBytes> kBlank{};
  const std::uint8_t* pixels = screen_ != nullptr ? screen_->pixels.data() : kBlank.data();
  return Fnv1a32(pixels, pc::kScreenBytes);
}

void WebHost::ModeSet(const pc::Screen& screen) {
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
  JsPowerOff(exitCode);
  for (;;) JsSuspendForever();
}

bool WebHost::Key(std::string_view domCode, bool down) {
  const std::optional<std::uint16_t> usage = UsbUsageFromDomCode(domCode);
  if (!usage) return false;
  const std::optional<KeyCode> key = Set1FromUsbUsage(*usage);
  if (!key) return false;
  // A typematic repeat is one more press: the make code again, as a held key sends.
  if (keyboard_ != nullptr) taps_.Send(*keyboard_, *usage, *key, down);
  return true;
}

}  // namespace host
