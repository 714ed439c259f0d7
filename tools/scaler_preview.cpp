// Writes pictures to look at, as binary PPM files (convert them with
// ImageMagick to view): frame N of the flight scaled by the window's scaler,
// with the on-screen messages over it if asked, or the text screen the
// program leaves; or the picture it scales, for scaling it elsewhere (the
// page's shaders): 64,000 palette indices, then 256 RGB colours.
//   vorlund_scaler_preview frame OUT.ppm W H FILTER [N] [overlay]
//   vorlund_scaler_preview source OUT.bin [N]
//   vorlund_scaler_preview text OUT.ppm
// FILTER: sharp, nearest, linear or crt.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/globals.h"
#include "driver/program.h"
#include "frontend/capture/frame_scaler.h"
#include "frontend/overlay/overlay.h"
#include "frontend/overlay/player_help.h"
#include "frontend/overlay/text_screen.h"
#include "pc/machine.h"
#include "terrain/random.h"

namespace {

struct Stop {};

class PreviewHost : public pc::Host {
 public:
  explicit PreviewHost(int frame) : frame_(frame) {}
  void Idle(std::uint64_t /*deadlineNs*/) override {}
  void Retrace(const pc::Screen& screen) override {
    if (++retraces_ == frame_ + 1) {
      indices.assign(screen.pixels.begin(), screen.pixels.end());
      palette = *screen.palette;
      throw Stop{};
    }
  }
  void WaitingForKeystroke() override {}
  int WriteStandardOutput(const std::uint8_t* /*data*/, std::size_t /*size*/) override { return 0; }
  void WriteStandardError(const std::uint8_t* /*data*/, std::size_t /*size*/) override {}
  [[noreturn]] void PowerOff(int /*exitCode*/) override { throw Stop{}; }
  std::vector<std::uint8_t> indices;
  pc::Palette8 palette{};

 private:
  int frame_;
  int retraces_ = 0;
};

bool WritePpm(const char* path, const std::vector<std::uint32_t>& pixels, int w, int h) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  std::fprintf(file, "P6 %d %d 255\n", w, h);
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels.size() * 3);
  for (const std::uint32_t p : pixels) {
    rgb.push_back(static_cast<std::uint8_t>(p >> 16));
    rgb.push_back(static_cast<std::uint8_t>(p >> 8));
    rgb.push_back(static_cast<std::uint8_t>(p));
  }
  const bool ok = std::fwrite(rgb.data(), 1, rgb.size(), file) == rgb.size();
  return std::fclose(file) == 0 && ok;
}

int Usage() {
  std::fprintf(stderr,
               "usage: vorlund_scaler_preview frame OUT.ppm W H FILTER [N] [overlay]\n"
               "       vorlund_scaler_preview text OUT.ppm\n"
               "       vorlund_scaler_preview source OUT.bin [N]\n");
  return 2;
}

// Frame `frame` of the flight as the monitor shows it at the next retrace.
bool Capture(PreviewHost& host) {
  pc::Boot(host, pc::BootConfig{});
  randomSeed = 0;
  cameraAngle = 0.0;
  try {
    ProgramMain();
  } catch (const Stop&) {
  }
  return !host.indices.empty();
}

bool WriteSource(const char* path, const PreviewHost& host) {
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(host.indices.data(), 1, host.indices.size(), file) == host.indices.size();
  for (const auto& rgb : host.palette) ok = ok && std::fwrite(rgb.data(), 1, 3, file) == 3;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "text") == 0) {
    // The page as the program leaves it: the credit line, the cursor below.
    PreviewHost host(1 << 30);
    pc::Boot(host, pc::BootConfig{});
    pc::Registers regs;
    regs.ax = 0x0003;
    pc::Interrupt(0x10, regs);
    const char credit[] = "Coded by Pilvo / Vorlund 1997\r\n";
    regs = {};
    regs.ax = 0x4000;
    regs.bx = 1;
    regs.cx = sizeof credit - 1;
    regs.data = credit;
    pc::Interrupt(0x21, regs);
    std::vector<std::uint32_t> out(overlay::kTextScreenWidth * overlay::kTextScreenHeight);
    const auto& text = pc::machine.video.text;
    overlay::RenderTextScreen({text.cells, text.cursor, true, true}, out.data(),
                              overlay::kTextScreenWidth * 4u);
    return WritePpm(argv[2], out, overlay::kTextScreenWidth, overlay::kTextScreenHeight) ? 0 : 1;
  }
  if (argc >= 3 && std::strcmp(argv[1], "source") == 0) {
    const int frame = argc > 3 ? std::atoi(argv[3]) : 100;
    if (frame < 1) return Usage();
    PreviewHost host(frame);
    return Capture(host) && WriteSource(argv[2], host) ? 0 : 1;
  }
  if (argc < 6 || std::strcmp(argv[1], "frame") != 0) return Usage();
  const int w = std::atoi(argv[3]);
  const int h = std::atoi(argv[4]);
  const std::string name = argv[5];
  const int frame = argc > 6 ? std::atoi(argv[6]) : 100;
  const bool withOverlay = argc > 7 && std::strcmp(argv[7], "overlay") == 0;
  host::capture::Filter filter = host::capture::Filter::kSharp;
  if (name == "nearest") filter = host::capture::Filter::kNearest;
  if (name == "linear") filter = host::capture::Filter::kLinear;
  if (name == "crt") filter = host::capture::Filter::kCrt;
  if (w <= 0 || h <= 0 || w > 8192 || h > 8192 || frame < 1) return Usage();

  PreviewHost host(frame);
  if (!Capture(host)) return 1;
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  host::capture::FrameScaler scaler;
  scaler.Configure({w, h}, filter);
  scaler.Draw(host.indices.data(), host.palette, out.data(), static_cast<std::size_t>(w) * 4u);
  if (withOverlay) {
    overlay::Messages messages;
    messages.RecordingStarted(0);
    messages.ScreenshotSaved("/home/user/Pictures/vorlund-0001.png", 5'000'000'000);
    messages.SetPaused(true);
    messages.Post("Paused", 6'000'000'000);
    messages.SetHelp(true);
    overlay::DrawOverlay(messages.View(7'000'000'000), overlay::PlayerHelp(),
                         {out.data(), w, h, static_cast<std::size_t>(w) * 4u});
  }
  return WritePpm(argv[2], out, w, h) ? 0 : 1;
}
