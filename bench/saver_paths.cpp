// The two ways a screensaver can draw into a window it does not own, each
// replaying the flight's frames at the VGA's 70.086 Hz with the window's
// scaler (sharp) into the whole window, 4:3 letterboxed:
//   sdl   SDL2's SDL_CreateWindowFrom, then the window surface, as the window
//         front end's software path draws;
//   xlib  plain Xlib with an MIT-SHM image, as the saver draws.
//
//   saver_paths MODE WINDOW SECONDS     (WINDOW: an id, or "root")
//
// Prints the CPU the process took (user and system) as a share of one core,
// the frames drawn, and "works: yes" when the window could be drawn into
// (SDL: and whether it holds off the system's screensaver while it runs).
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/flight_frames.h"
#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/platform/host_clock.h"

namespace {

constexpr std::uint64_t kFrameNs = 14'268'155;  // 1 / 70.086 Hz

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

int xErrors = 0;
extern "C" int CountError(Display* /*display*/, XErrorEvent* /*error*/) {
  ++xErrors;
  return 0;
}

// Draws frame after frame for `seconds` with `draw(frame)`.
template <typename Draw>
std::uint64_t Replay(double seconds, Draw draw) {
  const auto& flight = bench::Flight();
  const std::uint64_t start = host::MonotonicNs();
  const auto end = start + static_cast<std::uint64_t>(seconds * 1e9);
  std::uint64_t frames = 0;
  for (std::uint64_t next = start; next < end; next += kFrameNs) {
    host::SleepUntil(next);
    draw(flight[frames % flight.size()]);
    ++frames;
  }
  return frames;
}

int RunSdl(unsigned long window, double seconds) {
  // As the window's software path: the surface is the X server's image.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("works: no (SDL_Init: %s)\n", SDL_GetError());
    return 1;
  }
  // SDL takes the X window's id in a pointer.
  SDL_Window* sdl =
      SDL_CreateWindowFrom(reinterpret_cast<void*>(window));  // NOLINT(performance-no-int-to-ptr)
  SDL_Surface* surface = sdl != nullptr ? SDL_GetWindowSurface(sdl) : nullptr;
  if (surface == nullptr) {
    std::printf("works: no (%s)\n", SDL_GetError());
    return 1;
  }
  host::capture::FrameScaler scaler;
  const double cpu0 = CpuSeconds();
  const std::uint64_t frames = Replay(seconds, [&](const bench::Frame& frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
    }
    surface = SDL_GetWindowSurface(sdl);
    const host::capture::Rect picture =
        host::capture::PictureRect({surface->w, surface->h}, host::capture::Aspect::kFourThree);
    scaler.Configure({picture.w, picture.h}, host::capture::Filter::kSharp);
    auto* at = static_cast<std::uint8_t*>(surface->pixels) +
               static_cast<std::size_t>(picture.y) * static_cast<std::size_t>(surface->pitch) +
               static_cast<std::size_t>(picture.x) * 4u;
    const auto& runs =
        scaler.Draw(frame.indices.data(), frame.palette, reinterpret_cast<std::uint32_t*>(at),
                    static_cast<std::size_t>(surface->pitch));
    std::vector<SDL_Rect> rects;
    rects.reserve(runs.size());
    for (const auto& run : runs) {
      rects.push_back({picture.x, picture.y + run.first, picture.w, run.end - run.first});
    }
    if (!rects.empty()) {
      SDL_UpdateWindowSurfaceRects(sdl, rects.data(), static_cast<int>(rects.size()));
    }
  });
  const double cpu = CpuSeconds() - cpu0;
  // SDL keeps the system's screensaver from starting unless told otherwise:
  // a hack drawn with it would hold off the very daemon that runs it.
  std::printf(
      "cpu: %.1f%% of one core, frames: %llu, works: yes, but inhibits the screensaver: %s\n",
      100 * cpu / seconds, static_cast<unsigned long long>(frames),
      SDL_IsScreenSaverEnabled() == SDL_TRUE ? "no" : "yes");
  return 0;
}

int RunXlib(Display* display, unsigned long window, double seconds) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(display, window, &attributes);
  const host::capture::Rect picture = host::capture::PictureRect(
      {attributes.width, attributes.height}, host::capture::Aspect::kFourThree);
  XShmSegmentInfo segment{};
  XImage* image = XShmCreateImage(
      display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, nullptr,
      &segment, static_cast<unsigned>(picture.w), static_cast<unsigned>(picture.h));
  if (image == nullptr) {
    std::printf("works: no (no MIT-SHM image)\n");
    return 1;
  }
  segment.shmid =
      shmget(IPC_PRIVATE,
             static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(picture.h),
             IPC_CREAT | 0600);
  segment.shmaddr = image->data = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  XShmAttach(display, &segment);
  XSync(display, False);
  shmctl(segment.shmid, IPC_RMID, nullptr);
  XSelectInput(display, window, StructureNotifyMask | ExposureMask);
  GC gc = XCreateGC(display, window, 0, nullptr);
  host::capture::FrameScaler scaler;
  scaler.Configure({picture.w, picture.h}, host::capture::Filter::kSharp);
  const double cpu0 = CpuSeconds();
  const std::uint64_t frames = Replay(seconds, [&](const bench::Frame& frame) {
    while (XPending(display) > 0) {
      XEvent event;
      XNextEvent(display, &event);
    }
    const auto& runs = scaler.Draw(frame.indices.data(), frame.palette,
                                   reinterpret_cast<std::uint32_t*>(image->data),
                                   static_cast<std::size_t>(image->bytes_per_line));
    for (const auto& run : runs) {
      XShmPutImage(display, window, gc, image, 0, run.first, picture.x, picture.y + run.first,
                   static_cast<unsigned>(picture.w), static_cast<unsigned>(run.end - run.first),
                   False);
    }
    XSync(display, False);
  });
  const double cpu = CpuSeconds() - cpu0;
  std::printf("cpu: %.1f%% of one core, frames: %llu, works: %s\n", 100 * cpu / seconds,
              static_cast<unsigned long long>(frames), xErrors == 0 ? "yes" : "with X errors");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: saver_paths sdl|xlib WINDOW|root SECONDS\n");
    return 2;
  }
  const std::string mode = argv[1];
  const double seconds = std::atof(argv[3]);
  bench::Flight();  // made before the clock starts
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "saver_paths: no display\n");
    return 1;
  }
  XSetErrorHandler(CountError);
  const unsigned long window = std::strcmp(argv[2], "root") == 0
                                   ? DefaultRootWindow(display)
                                   : std::strtoul(argv[2], nullptr, 0);
  if (mode == "sdl") return RunSdl(window, seconds);
  if (mode == "xlib") return RunXlib(display, window, seconds);
  std::fprintf(stderr, "saver_paths: no mode %s\n", mode.c_str());
  return 2;
}
