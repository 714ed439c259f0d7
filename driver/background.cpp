#include "driver/background.h"

#include <cstring>

#include "driver/globals.h"
#include "driver/logo.h"
#include "vga/display.h"

// Three steps, in this order: clear the whole buffer, copy exactly the logo's
// 14,080 bytes, then zero the 49,920 bytes below it. The last finds zeros
// already; it stays, as one of the background's own steps.
void BuildBackgroundInto(std::uint8_t* background) {
  ClearBuffer(background);
  std::memcpy(background, LogoImage, kLogoBytes);
  std::memset(background + kLogoBytes, 0, kScreenBufferBytes - kLogoBytes);
}

void BuildBackground() {
  BuildBackgroundInto(Background);
}
