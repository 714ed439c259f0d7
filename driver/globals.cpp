#include "driver/globals.h"

std::uint8_t* HeightMap = nullptr;
std::uint8_t* FrameBuffer = nullptr;
std::uint8_t* Background = nullptr;
double cameraAngle = 0.0;
std::int16_t pulseLevel = 0;
bool pulseRising = false;
