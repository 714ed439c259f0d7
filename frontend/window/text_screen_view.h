// The PC's text screen for the window: the 720 x 400 picture of mode 03h
// (RenderTextScreen), scaled to the picture's rectangle as `sharp` scales the
// graphics (nearest neighbour to the largest whole multiple, then smooth to
// the final size), so that every glyph keeps its shape. A VGA monitor shows
// the 720 x 400 picture 4:3, as it shows mode 13h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "pc/screen.h"

namespace host {

class TextScreenView {
 public:
  // Draws `screen`'s text page at `size` when the page, its cursor or the
  // size changed since the last call; true when it drew.
  bool Update(const pc::Screen& screen, capture::Size size);
  // The next Update draws whatever changed.
  void Invalidate() { valid_ = false; }
  const std::uint32_t* pixels() const { return scaled_.data(); }
  capture::Size size() const { return size_; }
  std::size_t pitchBytes() const { return static_cast<std::size_t>(size_.w) * 4u; }

 private:
  bool valid_ = false;
  std::uint64_t version_ = 0;
  capture::Size size_{};
  std::vector<capture::AxisTap> columns_;
  std::vector<capture::AxisTap> rows_;
  std::vector<std::uint32_t> text_;    // 720 x 400
  std::vector<std::uint32_t> scaled_;  // size_
  std::vector<std::uint32_t> wide_[2];
};

}  // namespace host
