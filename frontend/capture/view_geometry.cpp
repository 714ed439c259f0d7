/*
 * Works out window and picture sizes in whole numbers and keeps no state, so each result depends
 * on the arguments alone. FittingScale measures its windows through InitialWindowSize.
 */
#include "frontend/capture/view_geometry.h"

#include <algorithm>

#include "pc/video.h"

namespace host::capture {

Size InitialWindowSize(int scale, Aspect aspect) {
  const int w = static_cast<int>(pc::kScreenWidth);
  const int h = aspect == Aspect::kFourThree ? 240 : static_cast<int>(pc::kScreenHeight);
  return {w * scale, h * scale};
}

int FittingScale(int scale, Aspect aspect, Size area, Size frame) {
  const Size unit = InitialWindowSize(1, aspect);
  // The borders are added once, not multiplied by n. A scale of 1 or less skips the loop and gives
  // 1.
  for (int n = scale; n > 1; --n) {
    if (unit.w * n + frame.w <= area.w && unit.h * n + frame.h <= area.h) return n;
  }
  return 1;
}

Rect PictureRect(Size window, Aspect aspect) {
  if (window.w <= 0 || window.h <= 0) return {};
  // The picture's shape as a ratio of whole numbers: 4:3, or 320:200 = 8:5.
  const std::int64_t num = aspect == Aspect::kFourThree ? 4 : 8;
  const std::int64_t den = aspect == Aspect::kFourThree ? 3 : 5;
  std::int64_t w = window.w;
  std::int64_t h = window.h;
  // Cross-multiplying compares the shapes without fractions: 1000 x 600 at 4:3 gives 3000 > 2400,
  // so w becomes 4803 / 6 = 800.
  if (w * den > h * num) {
    w = (h * num * 2 + den) / (den * 2);  // rounded to nearest
  } else {
    h = (w * den * 2 + num) / (num * 2);
  }
  w = std::max<std::int64_t>(w, 1);
  h = std::max<std::int64_t>(h, 1);
  return {static_cast<int>((window.w - w) / 2), static_cast<int>((window.h - h) / 2),
          static_cast<int>(w), static_cast<int>(h)};
}

Size Prescale(Size picture, Filter filter) {
  if (filter != Filter::kSharp && filter != Filter::kCrt) return {1, 1};
  // Division rounds down, so 1440 x 1080 gives 4 x 5; a smaller picture's 0 becomes 1.
  return {std::max(1, picture.w / static_cast<int>(pc::kScreenWidth)),
          std::max(1, picture.h / static_cast<int>(pc::kScreenHeight))};
}

}  // namespace host::capture
