#include "frontend/saver/saver_host.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/overlay/canvas.h"
#include "frontend/platform/exit_codes.h"
#include "frontend/platform/host_clock.h"
#include "frontend/saver/window_id.h"
#include "pc/video.h"

namespace host {
namespace {

SaverHost* instance = nullptr;  // for the IO error handler, which must not return

// What Xlib's error handler saw: it may call nothing of Xlib, so it only notes.
Window watchedWindow = 0;
bool windowGone = false;
bool requestFailed = false;  // since the flag was last cleared (MIT-SHM's attach)

extern "C" int OnXError(Display* /*display*/, XErrorEvent* error) {
  // The window destroyed by its owner: every request on it fails from now on.
  if ((error->error_code == BadWindow || error->error_code == BadDrawable) &&
      error->resourceid == watchedWindow) {
    windowGone = true;
  }
  // Anything else comes from using a window that is not ours (BadAccess on
  // the root, say) and changes nothing.
  requestFailed = true;
  return 0;
}

void (*lostDisplay)() = nullptr;

extern "C" int OnXIoError(Display* /*display*/) {
  if (lostDisplay != nullptr) lostDisplay();
  std::_Exit(0);  // Xlib exits should this return
}

std::string Hex(std::uint64_t id) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(id));
  return text;
}

}  // namespace

SaverHost::SaverHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls)
    : FrontEndModule(calls),
      aspect_(static_cast<capture::Aspect>(settings.aspect)),
      filter_(static_cast<capture::Filter>(settings.filter)),
      showFps_(settings.showFps != 0),
      root_(settings.saverRoot != 0),
      windowId_(settings.saverWindow) {
  instance = this;
}

SaverHost::~SaverHost() {
  if (display_ != nullptr) {
    FreeImage();
    if (gc_ != nullptr) XFreeGC(display_, gc_);
    XCloseDisplay(display_);
  }
  if (instance == this) instance = nullptr;
  lostDisplay = nullptr;
}

Status SaverHost::Prepare() {
  if (display_ != nullptr) return {};
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    return Error::NoDisplay("no display found (DISPLAY unset) to draw the saver on");
  }
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) {
    return Error::NoDisplay(std::string("cannot open the display ") + name);
  }
  XSetErrorHandler(OnXError);
  // A display that goes away ends a hack as its daemon's SIGTERM does:
  // quietly, with 0, the outputs finished.
  lostDisplay = [] {
    if (instance != nullptr) instance->EndRunNow(0, "");
  };
  XSetIOErrorHandler(OnXIoError);
  std::string what = "--window-id " + Hex(windowId_);
  window_ = static_cast<Window>(windowId_);
  if (root_) {
    // The virtual root, as hacks take it: XScreenSaver's window when it names one.
    const char* named = std::getenv("XSCREENSAVER_WINDOW");
    const std::uint64_t id = named != nullptr ? ReadWindowId(named) : 0;
    if (named != nullptr && *named != '\0' && id == 0) {
      return Error::NoDisplay(std::string("XSCREENSAVER_WINDOW is not a window id: ") + named);
    }
    window_ = id != 0 ? static_cast<Window>(id) : DefaultRootWindow(display_);
    what = id != 0 ? "XSCREENSAVER_WINDOW " + Hex(id) : "the root window";
  }
  watchedWindow = window_;
  windowGone = false;
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(display_, window_, &attributes) == 0 || windowGone) {
    return Error::NoDisplay("cannot draw in " + what + ": there is no such window");
  }
  visual_ = attributes.visual;
  depth_ = attributes.depth;
  if ((depth_ != 24 && depth_ != 32) || visual_->c_class != TrueColor ||
      visual_->red_mask != 0xFF0000u || visual_->green_mask != 0xFF00u ||
      visual_->blue_mask != 0xFFu) {
    return Error::NoDisplay("cannot draw in " + what + ": its visual is not 24-bit " +
                            "true colour (depth " + std::to_string(depth_) + ")");
  }
  windowSize_ = {attributes.width, attributes.height};
  // Its size, its exposures and its end; nothing that another client may hold.
  XSelectInput(display_, window_, StructureNotifyMask | ExposureMask);
  gc_ = XCreateGC(display_, window_, 0, nullptr);
  XSetForeground(display_, gc_, BlackPixel(display_, DefaultScreen(display_)));
  XSetGraphicsExposures(display_, gc_, False);
  int major = 0;
  int minor = 0;
  Bool pixmaps = False;
  shm_ = XShmQueryVersion(display_, &major, &minor, &pixmaps) != 0;
  XSync(display_, False);
  EndIfGone();
  return {};
}

Result<Request> SaverHost::Finish(int exitCode) {
  if (exitCode == 128 + SIGTERM || exitCode == 128 + SIGINT || exitCode == 128 + SIGHUP) {
    return Request::End(0);
  }
  return {};
}

void SaverHost::ModeSet(const pc::Screen& screen) {
  graphics_ = screen.mode == pc::kModeGraphics;
  frame().Forget();
  redrawAll_ = true;
  if (!graphics_ && display_ != nullptr) {
    // No text screen here: black until the picture comes.
    XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(windowSize_.w),
                   static_cast<unsigned>(windowSize_.h));
    XFlush(display_);
  }
}

void SaverHost::EndIfGone() {
  if (windowGone) End(0);
}

void SaverHost::Events() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    switch (event.type) {
      case DestroyNotify:
        if (event.xdestroywindow.window == window_) End(0);
        break;
      case ConfigureNotify:
        if (event.xconfigure.window == window_) {
          const capture::Size size{event.xconfigure.width, event.xconfigure.height};
          if (size != windowSize_) {
            windowSize_ = size;
            redrawAll_ = true;
          }
        }
        break;
      case Expose:
        redrawAll_ = true;
        break;
      default:
        break;
    }
  }
  EndIfGone();
}

void SaverHost::Wait(std::uint64_t untilNs) {
  Events();
  const std::uint64_t now = MonotonicNs();
  if (untilNs <= now) return;
  pollfd connection{ConnectionNumber(display_), POLLIN, 0};
  // A signal cuts the wait short, and the host then sees it.
  poll(&connection, 1, static_cast<int>((untilNs - now + 999'999) / 1'000'000));
  Events();
}

bool SaverHost::MakeImage(capture::Size size) {
  FreeImage();
  const auto w = static_cast<unsigned>(size.w);
  const auto h = static_cast<unsigned>(size.h);
  if (shm_) {
    image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr,
                             &segment_, w, h);
    if (image_ != nullptr) {
      const std::size_t bytes =
          static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(h);
      segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
      void* at = segment_.shmid >= 0 ? shmat(segment_.shmid, nullptr, 0) : nullptr;
      // shmat fails with (void*)-1.
      if (at != nullptr && reinterpret_cast<std::uintptr_t>(at) != ~std::uintptr_t{0}) {
        segment_.shmaddr = image_->data = static_cast<char*>(at);
        segment_.readOnly = False;
        requestFailed = false;
        // A server on another machine refuses the segment.
        attached_ = XShmAttach(display_, &segment_) != 0;
        XSync(display_, False);
        if (requestFailed) attached_ = false;
      }
      if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
      if (attached_) return true;
      if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
      segment_ = {};
      image_->data = nullptr;
      XDestroyImage(image_);
      image_ = nullptr;
    }
    shm_ = false;  // the plain way from now on
  }
  image_ = XCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, 0, nullptr, w, h,
                        32, 0);
  if (image_ == nullptr) return false;
  image_->data = static_cast<char*>(
      std::calloc(static_cast<std::size_t>(image_->bytes_per_line), static_cast<std::size_t>(h)));
  if (image_->data == nullptr) {
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  return true;
}

void SaverHost::FreeImage() {
  if (image_ == nullptr) return;
  if (attached_) {
    XShmDetach(display_, &segment_);
    XSync(display_, False);
    shmdt(segment_.shmaddr);
    image_->data = nullptr;
    attached_ = false;
    segment_ = {};
  }
  XDestroyImage(image_);  // frees the plain image's pixels
  image_ = nullptr;
}

void SaverHost::ShowPicture(player::FrameChange change) {
  if (!change.any() && !redrawAll_ && !showFps_) return;
  Present();
}

void SaverHost::Present() {
  if (!graphics_) return;
  const std::uint64_t start = MonotonicNs();
  const capture::Rect picture = PictureRect(windowSize_, aspect_);
  if (picture.w <= 0 || picture.h <= 0) return;
  if (picture != picture_ || image_ == nullptr) {
    if (!MakeImage({picture.w, picture.h})) {
      End(kExitInternal, "cannot go on: no memory for a " + std::to_string(picture.w) + " x " +
                             std::to_string(picture.h) + " picture");
    }
    picture_ = picture;
    redrawAll_ = true;
  }
  scaler_.Configure({picture_.w, picture_.h}, filter_);
  if (redrawAll_) {
    // The bars are drawn only now; every frame after draws the picture alone.
    XFillRectangle(display_, window_, gc_, 0, 0, static_cast<unsigned>(windowSize_.w),
                   static_cast<unsigned>(windowSize_.h));
    scaler_.Invalidate();
  }
  auto* pixels = reinterpret_cast<std::uint32_t*>(image_->data);
  const auto pitch = static_cast<std::size_t>(image_->bytes_per_line);
  std::vector<capture::RowRun> runs =
      scaler_.Draw(frame().pixels(), frame().palette(), pixels, pitch);
  if (showFps_) runs.push_back(DrawRate(pixels, pitch));
  for (const capture::RowRun& run : runs) {
    if (run.end <= run.first) continue;
    const auto h = static_cast<unsigned>(run.end - run.first);
    if (attached_) {
      XShmPutImage(display_, window_, gc_, image_, 0, run.first, picture_.x, picture_.y + run.first,
                   static_cast<unsigned>(picture_.w), h, False);
    } else {
      XPutImage(display_, window_, gc_, image_, 0, run.first, picture_.x, picture_.y + run.first,
                static_cast<unsigned>(picture_.w), h);
    }
  }
  redrawAll_ = false;
  // The server has read the segment before the next frame is drawn into it.
  XSync(display_, False);
  EndIfGone();
  Presented(start, MonotonicNs());
}

capture::RowRun SaverHost::DrawRate(std::uint32_t* pixels, std::size_t pitch) {
  rate_.Count(MonotonicNs());
  const overlay::Rect drawn = rate_.Draw({pixels, picture_.w, picture_.h, pitch});
  if (drawn.h == 0) return {};
  // Drawn afresh under it at the next frame.
  scaler_.InvalidateRows(drawn.y, drawn.y + drawn.h);
  return {drawn.y, drawn.y + drawn.h};
}

}  // namespace host

extern "C" VORLUND_MODULE_EXPORT const VorlundModuleHeader* VorlundModule() {
  return host::player::FrontEndTable<host::SaverHost>();
}
