// What the screensaver is asked for on the command line: a window to draw in
// that belongs to someone else (XScreenSaver's, a settings dialog's preview),
// and whether the rate shows.
#pragma once

#include <cstdint>

namespace host {

struct SaverSettings {
  bool saverRoot = false;         // --root: XSCREENSAVER_WINDOW, else the root window
  std::uint64_t saverWindow = 0;  // --window-id; 0: none given
  bool showFps = false;           // the presentations a second, over the picture
  bool saver() const { return saverRoot || saverWindow != 0; }
};

}  // namespace host
