// What only the X server knows of a window. Without a window manager nobody
// resizes a window that asks for fullscreen: SDL then believes it covers the
// display while the X window keeps its size, and a picture laid out for the
// display would be cropped. Xlib is reached the way SDL reaches it, loaded.
#pragma once

#include <SDL.h>

namespace host {

// When `window` is an X11 window whose size differs from `area` (in root
// coordinates), moves and resizes it to `area` and waits until the X server
// has done so. True when it had to.
#ifdef _WIN32
inline bool MatchX11Geometry(SDL_Window* /*window*/, const SDL_Rect& /*area*/) {
  return false;  // no X server
}
#else
bool MatchX11Geometry(SDL_Window* window, const SDL_Rect& area);
#endif

// Our own handlers for Xlib's errors, in place of SDL's and Xlib's (which
// print the error and exit): a broken connection, or `window` destroyed by
// another client, calls `lost` with the reason, which must not return. Other
// protocol errors are ignored. Nothing when the display is not X11. A null
// `window`: the window is going, its errors are no loss.
#ifdef _WIN32
inline void WatchX11Display(SDL_Window* /*window*/, void (* /*lost*/)(const char* reason)) {}
#else
void WatchX11Display(SDL_Window* window, void (*lost)(const char* reason));
#endif

}  // namespace host
