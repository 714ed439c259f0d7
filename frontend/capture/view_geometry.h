// Where the 320 x 200 picture goes in a window: its shape (a VGA monitor shows
// it 4:3, so each pixel is 5:6, taller than wide; or square pixels), the
// letterboxed rectangle for a window size, and the integer pre-scale that the
// sharp filter uses before smoothing to the final size.
#pragma once

#include <cstdint>

#include "frontend/overlay/canvas.h"

namespace host::capture {

enum class Aspect { kFourThree, kSquare };
// crt: scan lines with a soft beam (frontend/capture/crt_beam.h).
enum class Filter { kSharp, kNearest, kLinear, kCrt };

// A rectangle of a picture: the overlay's, so both draw in the same terms.
using Rect = overlay::Rect;

struct Size {
  int w = 0;
  int h = 0;
  bool operator==(const Size&) const = default;
};

// The window's first size: `scale` times 320 x 240 (4:3) or 320 x 200 (square).
Size InitialWindowSize(int scale, Aspect aspect);
// The largest scale from 1 to `scale` whose window, with `frame` (the window
// manager's borders, 0 x 0 where none are known) around it, fits `area`; 1
// when none does.
int FittingScale(int scale, Aspect aspect, Size area, Size frame);
// The largest rectangle of the picture's shape that fits the window, centred;
// the rest is black. Empty for an empty window.
Rect PictureRect(Size window, Aspect aspect);
// The integer factors by which `sharp` enlarges the picture with nearest
// neighbour before smoothing to `picture` (across the lines, `crt` too); 1 x 1
// for the other filters.
Size Prescale(Size picture, Filter filter);

}  // namespace host::capture
