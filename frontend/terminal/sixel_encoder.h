// Sixel images straight from the palette indices: the frame's own colours as
// the colour registers (only those the rows drawn use, each DAC colour in the
// percent steps sixel takes), scaled nearest-neighbour to the picture's size in the
// terminal's pixels, and each band of six rows written colour by colour with
// runs of the same sixel compressed ("!count" then the sixel).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/half_blocks.h"
#include "pc/dac.h"

namespace host::term {

class SixelEncoder {
 public:
  // Appends a complete image (DCS ... ST) of `pixels` at `width` x `height`,
  // or of its rows [top, bottom) only (a strip drawn over the image shown).
  void Encode(Pixels pixels, const pc::Palette8& palette, std::uint32_t width, std::uint32_t height,
              std::string& out) {
    Encode(pixels, palette, width, height, 0, height, out);
  }
  void Encode(Pixels pixels, const pc::Palette8& palette, std::uint32_t width, std::uint32_t height,
              std::uint32_t top, std::uint32_t bottom, std::string& out);
  // The source row that output row `y` shows, at the size last encoded.
  std::uint32_t SourceRow(std::uint32_t y) const { return sourceRow_[y]; }
  void Scale(std::uint32_t width, std::uint32_t height);

 private:
  struct Sixels {
    std::uint16_t column;  // source column
    std::uint8_t bits;     // the band's rows this colour covers there
  };
  void Band(Pixels pixels, std::uint32_t top, std::uint32_t height, std::string& out);

  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  // Source column s covers output columns [columnStart_[s], columnStart_[s + 1]).
  std::vector<std::uint32_t> columnStart_;
  std::vector<std::uint32_t> sourceRow_;  // of each output row
  std::array<std::vector<Sixels>, 256> byColor_;
  std::vector<std::uint8_t> touched_;  // colours present in the band
};

// The sixel colour component (0-100) of an 8-bit one.
std::uint32_t SixelPercent(std::uint8_t value);

}  // namespace host::term
