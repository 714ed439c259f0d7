// The picture a real-time front end shows: its own copy of graphics memory
// and the DAC, taken at a retrace, and what changed since the copy before. The
// screen's version counters tell an unchanged picture without comparing it;
// a front end that draws at a high cost may also have the contents compared
// when a version moved (a DAC written with the colours it had).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "pc/dac.h"
#include "pc/screen.h"
#include "pc/video.h"

namespace host::player {

struct FrameChange {
  bool pixels = false;
  bool palette = false;
  bool any() const { return pixels || palette; }
};

class FrameCache {
 public:
  enum class Compare : std::uint8_t {
    kVersions,  // a moved version is a change
    kContents,  // a moved version whose contents are as kept is none
  };

  explicit FrameCache(Compare compare = Compare::kVersions) : compare_(compare) {}

  // Takes `screen`'s picture. Everything has changed when nothing was kept.
  FrameChange Take(const pc::Screen& screen) {
    FrameChange change{!have_ || screen.pixelsVersion != pixelsVersion_,
                       !have_ || screen.paletteVersion != paletteVersion_};
    if (have_ && compare_ == Compare::kContents) {
      change.palette = change.palette && *screen.palette != palette_;
      change.pixels =
          change.pixels && std::memcmp(pixels_.data(), screen.pixels.data(), pc::kScreenBytes) != 0;
    }
    pixelsVersion_ = screen.pixelsVersion;
    paletteVersion_ = screen.paletteVersion;
    if (change.pixels) std::memcpy(pixels_.data(), screen.pixels.data(), pc::kScreenBytes);
    if (change.palette) palette_ = *screen.palette;
    have_ = true;
    return change;
  }
  // The next Take counts as the first (a new boot, a new mode).
  void Forget() { have_ = false; }
  // A black picture until the next Take, which counts as the first.
  void Blank() {
    pixels_.fill(0);
    palette_ = {};
    have_ = false;
  }

  // A picture has been taken since the last Forget.
  bool have() const { return have_; }
  const std::uint8_t* pixels() const { return pixels_.data(); }
  const pc::Palette8& palette() const { return palette_; }

 private:
  Compare compare_;
  bool have_ = false;
  std::uint64_t pixelsVersion_ = 0;
  std::uint64_t paletteVersion_ = 0;
  std::array<std::uint8_t, pc::kScreenBytes> pixels_{};
  pc::Palette8 palette_{};
};

}  // namespace host::player
