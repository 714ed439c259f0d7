#include "driver/background.h"

#include <cstring>

#include "driver/globals.h"
#include "driver/logo.h"
#include "vga/display.h"

// Three steps, as the original start-up takes them: clear the whole buffer,
// copy exactly the logo's 14,080 bytes, then zero the 49,920 bytes below it
// (already zero, but the step is part of the start-up's order).
void BuildBackground() {
  ClearBuffer(Background);
  std::memcpy(Background, LogoImage, kLogoBytes);
  std::memset(Background + kLogoBytes, 0, kScreenBufferBytes - kLogoBytes);
}
