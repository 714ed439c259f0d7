// Kitty graphics images straight from the palette indices: the picture at its
// own 320 x 200 as 24-bit RGB, zlib-compressed (o=z) and base64 in chunks of
// 4096, which the terminal scales to the picture's cells. Every frame is image
// 1 in placement 1: the terminal replaces the last one rather than keep them
// all, and draws it under the text (z=-1), so text over the picture (the help)
// shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/terminal/half_blocks.h"
#include "pc/dac.h"

namespace host::term {

class KittyEncoder {
 public:
  // Appends the image, placed at the cursor over `cols` x `rows` cells
  // (the cursor does not move).
  void Encode(Pixels pixels, const pc::Palette8& palette, std::uint32_t cols, std::uint32_t rows,
              std::string& out);

 private:
  std::vector<std::uint8_t> rgb_;
  std::vector<std::uint8_t> packed_;
  std::string base64_;
};

void AppendBase64(const std::uint8_t* data, std::size_t size, std::string& out);

}  // namespace host::term
