#include "driver/logo.h"

// Made by tools/make_logo.py.
const std::uint8_t LogoImage[kLogoBytes] = {
#include "driver/logo_image.inc"
};
