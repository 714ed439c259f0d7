// The colour error of 4:2:0 recordings against the scaled picture, for each
// named size (bench/report prints it; docs/recording.md quotes it):
//   sampling  the picture drawn by the window's scaler, taken to BT.709 4:2:0
//             (each chroma sample the mean of its 2 x 2 pixels) and back
//             (each chroma sample over its own pixels), with the sharp
//             filter's integer pre-scale as the window chooses it and rounded
//             down to an even factor;
//   encode    what the program records at --quality 1 (a near-lossless 4:2:0
//             H.264), decoded, against its lossless MKV of the same frames.
// Each line: "sampling SIZE PRESCALE worst mean" or "encode SIZE worst mean",
// channel values 0-255 over every pixel of every frame compared.
//
//   recording_error [BUILD_DIR/vorlund]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/flight_frames.h"
#include "frontend/capture/frame_scaler.h"
#include "tests/support/media_reader.h"

namespace {

struct NamedSize {
  const char* name;
  host::capture::Size frame;
  host::capture::Rect picture;  // the 4:3 picture in the frame
};
constexpr NamedSize kSizes[] = {
    {"1280x960", {1280, 960}, {0, 0, 1280, 960}},
    {"1080p", {1920, 1080}, {240, 0, 1440, 1080}},
    {"1440p", {2560, 1440}, {320, 0, 1920, 1440}},
    {"4k", {3840, 2160}, {480, 0, 2880, 2160}},
};

struct Error {
  int worst = 0;
  double total = 0;
  double count = 0;
  void Add(int a, int b) {
    const int e = std::abs(a - b);
    worst = std::max(worst, e);
    total += e;
    count += 1;
  }
};

// BT.709, limited range: to 4:2:0 and back, rounding as 8-bit planes do.
void SampleError(const std::vector<std::uint32_t>& rgb, int w, int h, Error& error) {
  constexpr double kKr = 0.2126;
  constexpr double kKb = 0.0722;
  constexpr double kKg = 1 - kKr - kKb;
  const auto channel = [](std::uint32_t p, int shift) { return double((p >> shift) & 0xFFu); };
  const auto clamp = [](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, 255); };
  for (int y = 0; y < h; y += 2) {
    for (int x = 0; x < w; x += 2) {
      double cb = 0;
      double cr = 0;
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t p = rgb[static_cast<std::size_t>(y + k / 2) * w + x + k % 2];
        const double r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
        const double luma = kKr * r + kKg * g + kKb * b;
        cb += (b - luma) / (2 * (1 - kKb)) / 4;
        cr += (r - luma) / (2 * (1 - kKr)) / 4;
      }
      const int u = clamp(128 + 224.0 / 255 * cb) - 128;
      const int v = clamp(128 + 224.0 / 255 * cr) - 128;
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t p = rgb[static_cast<std::size_t>(y + k / 2) * w + x + k % 2];
        const double r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
        const int luma = clamp(16 + 219.0 / 255 * (kKr * r + kKg * g + kKb * b)) - 16;
        const double l = luma * 255.0 / 219;
        const double pb = u * 255.0 / 224;
        const double pr = v * 255.0 / 224;
        const double r2 = l + 2 * (1 - kKr) * pr;
        const double b2 = l + 2 * (1 - kKb) * pb;
        const double g2 = (l - kKr * r2 - kKb * b2) / kKg;
        error.Add(clamp(r2), static_cast<int>(r));
        error.Add(clamp(g2), static_cast<int>(g));
        error.Add(clamp(b2), static_cast<int>(b));
      }
    }
  }
}

bool Run(const std::string& binary, const std::vector<std::string>& args) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    freopen("/dev/null", "w", stdout);
    freopen("/dev/null", "w", stderr);
    execv(binary.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string binary = argc > 1 ? argv[1] : VORLUND_BINARY;
  const std::vector<bench::Frame>& flight = bench::Flight();
  for (const NamedSize& size : kSizes) {
    const host::capture::Size picture{size.picture.w, size.picture.h};
    const host::capture::Size window =
        host::capture::Prescale(picture, host::capture::Filter::kSharp);
    const host::capture::Size even{std::max(1, window.w - window.w % 2),
                                   std::max(1, window.h - window.h % 2)};
    for (const host::capture::Size prescale : {window, even}) {
      Error error;
      host::capture::FrameScaler scaler;
      scaler.Configure(picture, host::capture::Filter::kSharp, prescale);
      std::vector<std::uint32_t> out(static_cast<std::size_t>(picture.w) * picture.h);
      for (std::size_t k = 0; k < flight.size(); k += 16) {
        scaler.Invalidate();
        scaler.Draw(flight[k].indices.data(), flight[k].palette, out.data(),
                    static_cast<std::size_t>(picture.w) * 4);
        SampleError(out, picture.w, picture.h, error);
      }
      std::printf("sampling %s %dx%d %d %.3f\n", size.name, prescale.w, prescale.h, error.worst,
                  error.total / error.count);
      std::fflush(stdout);
    }
  }
  char dir[] = "/tmp/vorlund-recording-error-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  for (const NamedSize& size : kSizes) {
    const std::string text = std::to_string(size.frame.w) + "x" + std::to_string(size.frame.h);
    const std::string mkv = std::string(dir) + "/a.mkv";
    const std::string mp4 = std::string(dir) + "/a.mp4";
    const std::vector<std::string> common = {"--headless", "--frames", "35", "--record-size", text};
    std::vector<std::string> lossless = common;
    lossless.insert(lossless.end(), {"--record", mkv});
    std::vector<std::string> near = common;
    near.insert(near.end(), {"--record", mp4, "--quality", "1"});
    std::vector<VideoFrameData> a;
    std::vector<VideoFrameData> b;
    std::string why;
    if (!Run(binary, lossless) || !Run(binary, near) || !DecodeVideo(mkv, 100, a, why) ||
        !DecodeVideo(mp4, 100, b, why) || a.size() != b.size()) {
      std::fprintf(stderr, "recording_error: %s: %s\n", size.name, why.c_str());
      return 1;
    }
    // Over the picture: the black around it is black in both.
    Error error;
    const host::capture::Rect& r = size.picture;
    for (std::size_t k = 0; k < a.size(); ++k) {
      for (int y = r.y; y < r.y + r.h; ++y) {
        const std::size_t row = (static_cast<std::size_t>(y) * size.frame.w + r.x) * 3;
        for (std::size_t i = row; i < row + static_cast<std::size_t>(r.w) * 3; ++i) {
          error.Add(b[k].rgb[i], a[k].rgb[i]);
        }
      }
    }
    std::printf("encode %s %d %.3f\n", size.name, error.worst, error.total / error.count);
    std::fflush(stdout);
    std::remove(mkv.c_str());
    std::remove(mp4.c_str());
  }
  rmdir(dir);
  return 0;
}
