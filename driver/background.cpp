#include "driver/background.h"

#include <cstring>

#include "driver/globals.h"
#include "driver/logo.h"
#include "vga/display.h"

void BuildBackground() {
  ClearBuffer(Background);
  std::memcpy(Background, LogoImage, kLogoBytes);
}
