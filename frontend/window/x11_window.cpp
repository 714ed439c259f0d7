/*
 * Two calls reach the X server about an SDL window: one forces its size to a given rectangle, the
 * other installs error handlers that report a lost display. Both ask SDL for the X11 handles, then
 * look up Xlib functions at run time. Xlib hands its handlers no user data, so the callback and
 * window id they need sit in two variables that WatchX11Display sets.
 */
#include "frontend/window/x11_window.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#include <cstdlib>

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11)
bool MatchX11Geometry(SDL_Window* window, const SDL_Rect& area) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  // RTLD_NOLOAD yields a handle only when the library is already in the process, so this never
  // loads Xlib itself.
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return false;
  const auto sync = reinterpret_cast<decltype(&XSync)>(dlsym(x11, "XSync"));
  const auto getGeometry = reinterpret_cast<decltype(&XGetGeometry)>(dlsym(x11, "XGetGeometry"));
  const auto moveResize =
      reinterpret_cast<decltype(&XMoveResizeWindow)>(dlsym(x11, "XMoveResizeWindow"));
  const auto raise = reinterpret_cast<decltype(&XRaiseWindow)>(dlsym(x11, "XRaiseWindow"));
  bool changed = false;
  // The sizes are cast to unsigned below, where -1 would become 4294967295.
  if (sync != nullptr && getGeometry != nullptr && moveResize != nullptr && raise != nullptr &&
      area.w > 0 && area.h > 0) {
    Display* display = info.info.x11.display;
    const Window xwindow = info.info.x11.window;
    // Requests still queued must take effect first, or the size read next could be stale. False
    // keeps pending events.
    sync(display, False);
    Window root = 0;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    // Size alone decides: a 640 x 400 window is changed for a 1920 x 1080 area, but one already
    // that size stays where it is, whatever its position. Zero means the query failed.
    if (getGeometry(display, xwindow, &root, &x, &y, &w, &h, &border, &depth) != 0 &&
        (w != static_cast<unsigned>(area.w) || h != static_cast<unsigned>(area.h))) {
      moveResize(display, xwindow, area.x, area.y, static_cast<unsigned>(area.w),
                 static_cast<unsigned>(area.h));
      raise(display, xwindow);
      sync(display, False);
      changed = true;
    }
  }
  dlclose(x11);  // SDL keeps it loaded
  return changed;
}
namespace {

void (*lostDisplay)(const char* reason) = nullptr;
Window watchedWindow = 0;

extern "C" int OnX11IoError(Display* /*display*/) {
  if (lostDisplay != nullptr) lostDisplay("lost the connection to the display");
  // Skips atexit handlers and static destructors.
  std::_Exit(4);  // Xlib exits should this return
}

extern "C" int OnX11Error(Display* /*display*/, XErrorEvent* error) {
  // Our window gone: every request on it fails from now on.
  constexpr unsigned char kBadWindow = 3;
  constexpr unsigned char kBadDrawable = 9;
  if ((error->error_code == kBadWindow || error->error_code == kBadDrawable) &&
      error->resourceid == watchedWindow && lostDisplay != nullptr) {
    lostDisplay("lost the display: the window was destroyed");
  }
  return 0;
}

}  // namespace

void WatchX11Display(SDL_Window* window, void (*lost)(const char* reason)) {
  // Cleared ahead of every early return, so errors on the old window no longer match. The callback
  // and handlers stay, and a broken connection is still reported.
  watchedWindow = 0;
  if (window == nullptr) return;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  void* x11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  const auto setIoHandler =
      reinterpret_cast<decltype(&XSetIOErrorHandler)>(dlsym(x11, "XSetIOErrorHandler"));
  const auto setHandler =
      reinterpret_cast<decltype(&XSetErrorHandler)>(dlsym(x11, "XSetErrorHandler"));
  // Set before the handlers go in, so they find the callback and window in place.
  lostDisplay = lost;
  watchedWindow = info.info.x11.window;
  if (setIoHandler != nullptr) setIoHandler(OnX11IoError);
  if (setHandler != nullptr) setHandler(OnX11Error);
  dlclose(x11);  // SDL keeps it loaded
}
#else
bool MatchX11Geometry(SDL_Window* /*window*/, const SDL_Rect& /*area*/) {
  return false;
}
void WatchX11Display(SDL_Window* /*window*/, void (* /*lost*/)(const char* reason)) {}
#endif

}  // namespace host
