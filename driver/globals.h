// The program's global state, owned by the driver and alive for the whole run.
// The program's calls of the height-map generator and the renderer take no
// buffer argument: those entry points reach HeightMap and FrameBuffer here.
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kBlockBytes = 64'001;  // a ScreenBuffer and one spare byte

extern std::uint8_t* HeightMap;
extern std::uint8_t* FrameBuffer;
extern std::uint8_t* Background;
extern double cameraAngle;  // running sum of the angle steps, in radians
extern std::int16_t pulseLevel;
extern bool pulseRising;
