// The on-screen messages drawn over the window's picture: notes at the bottom
// left, the pause sign at the top left, the recording indicator (a red dot and
// its running time) at the top right and the help panel in the middle, each on
// a translucent dark backdrop. The font grows in whole steps with the output,
// so that at least 80 columns and 25 lines of text always fit.
//
// Only the front end's own output is drawn on: never graphics memory, nor any
// capture, screenshot or recording, which all come from the PC's screen.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "frontend/overlay/canvas.h"
#include "frontend/overlay/messages.h"

namespace overlay {

// One line of the help: the keys and what they do, in UTF-8.
struct HelpLine {
  std::string keys;
  std::string action;
};

// The font's scale for output of `width` x `height`: min(width / 640,
// height / 400), at least 1.
int OverlayScale(int width, int height);

// Draws `view` over what `canvas` holds, with `help` as the help panel's
// table, and returns the areas drawn on (clipped to the canvas), so that a
// host drawing into the scaler's buffer can have those rows drawn afresh.
std::vector<Rect> DrawOverlay(const OverlayView& view, std::span<const HelpLine> help,
                              const Canvas& canvas);

}  // namespace overlay
