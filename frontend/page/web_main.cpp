// vorlund in a web page: boots the emulated PC on the browser host and runs the
// program. The page reaches the host through the functions exported here.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/program.h"
#include "frontend/page/web_host.h"
#include "frontend/player/speed.h"
#include "pc/machine.h"

namespace {

host::WebHost webHost;
char keyCodeBuffer[32];  // the page writes a KeyboardEvent.code here, NUL-terminated

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE char* vorlund_key_buffer() {
  return keyCodeBuffer;
}

// 1 when the PC has the key, so that the page keeps the browser's default
// action from it; 0 otherwise.
EMSCRIPTEN_KEEPALIVE int vorlund_key(const char* domCode, int down) {
  const std::size_t length = strnlen(domCode, sizeof keyCodeBuffer);
  return webHost.Key(std::string_view(domCode, length), down != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE double vorlund_frames() {
  return static_cast<double>(webHost.frame());
}

// FNV-1a of the first 64,000 bytes of graphics memory as they stand (the
// screen the PC last handed over).
EMSCRIPTEN_KEEPALIVE std::uint32_t vorlund_digest() {
  return webHost.Digest();
}

// The same digest as frame `frame` left graphics memory, or -1 when not kept.
EMSCRIPTEN_KEEPALIVE double vorlund_digest_of_frame(double frame) {
  if (!(frame >= 1)) return -1;
  return static_cast<double>(webHost.DigestOfFrame(static_cast<std::uint64_t>(frame)));
}

// The player's controls (see frontend/player/player.h).
EMSCRIPTEN_KEEPALIVE void vorlund_set_paused(int paused) {
  webHost.player().SetPaused(paused != 0);
}

EMSCRIPTEN_KEEPALIVE void vorlund_step() {
  webHost.player().Step();
}

// Speed in eighths of real time: 1 (1/8x) to 32 (4x); one between two of the
// player's speeds is the slower one.
EMSCRIPTEN_KEEPALIVE void vorlund_set_speed(int eighths) {
  std::size_t speed = 0;
  for (std::size_t i = 1; i < host::player::kSpeeds.size(); ++i) {
    const host::player::Speed& at = host::player::kSpeeds[i];
    if (static_cast<std::int64_t>(at.virtualNs) * 8 <=
        static_cast<std::int64_t>(eighths) * at.hostNs) {
      speed = i;
    }
  }
  webHost.player().SetSpeed(speed);
}

// Frames before `frame` run unpaced and unshown; call before the first frame.
EMSCRIPTEN_KEEPALIVE void vorlund_set_start_frame(double frame) {
  webHost.player().SetStartAt(frame >= 1 ? static_cast<std::uint64_t>(frame) : 1);
}

EMSCRIPTEN_KEEPALIVE void vorlund_keep_digests(int on) {
  webHost.KeepDigests(on != 0);
}

EMSCRIPTEN_KEEPALIVE void vorlund_report_frames(int on) {
  webHost.ReportFrames(on != 0);
}

EMSCRIPTEN_KEEPALIVE void vorlund_stop() {
  webHost.Stop();
}

// The frame on screen as the capture outputs take it: its number (4 bytes),
// then 64,000 palette indices, then 256 RGB colours.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* vorlund_on_screen() {
  static_assert(sizeof(host::WebHost::Snapshot) == 4 + pc::kScreenBytes + 768);
  return reinterpret_cast<const std::uint8_t*>(&webHost.OnScreen());
}

}  // extern "C"

int main() {
  pc::Boot(webHost, pc::BootConfig{});
  ProgramMain();
}
