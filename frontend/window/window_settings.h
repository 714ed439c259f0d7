// What the window is asked for on the command line.
#pragma once

#include <string>

#include "frontend/capture/view_geometry.h"

namespace host {

// How the window draws: `auto` takes the cheap software path when OpenGL is
// software-only (llvmpipe and the like), the GPU otherwise.
enum class Renderer { kAuto, kSoftware, kAccelerated };

struct WindowSettings {
  bool vsync = false;  // present on the display's refresh instead of the demo's
  capture::Aspect aspect = capture::Aspect::kFourThree;
  int scale = 3;  // the window opens at scale x 320 x 240 (4:3) or 320 x 200 (square)
  capture::Filter filter = capture::Filter::kSharp;
  bool fullscreen = false;
  Renderer renderer = Renderer::kAuto;
  std::string frameLog;       // "START END" monotonic ns of every presentation, one per line
  bool noLinger = false;      // close at the end instead of showing the text screen a while
  bool noteRenderer = false;  // the path taken, noted at the end (with --summary)
};

}  // namespace host
