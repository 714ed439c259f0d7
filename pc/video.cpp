/*
 * Carries out a mode set across graphics memory, text page and palette.
 */
#include "pc/video.h"

namespace pc {

void Video::SetMode(std::uint8_t al, Dac& dac) {
  const bool keepMemory = (al & 0x80u) != 0;
  mode = static_cast<std::uint8_t>(al & 0x7Fu);
  if (!keepMemory) {
    memory.fill(0);
    ++changes;
  }
  // Both 83h and 13h keep the cells.
  if (mode == kModeText && !keepMemory) {
    text.Clear();
  } else {
    text.HomeCursor();
  }
  dac.Load(DefaultPalette());
}

}  // namespace pc
