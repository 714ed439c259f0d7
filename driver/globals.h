// The program's global state, owned by the driver and alive for the whole run,
// as one value: the globals the program names (below) and what the renderer
// keeps from frame to frame. A restart gives it the value it has when the
// program is loaded (ResetProgram). The program's calls of the height-map
// generator and the renderer take no buffer argument: those entry points
// reach HeightMap and FrameBuffer here.
#pragma once

#include <cstdint>

#include "render/render_state.h"

inline constexpr std::uint32_t kBlockBytes = 64'001;  // a ScreenBuffer and one spare byte

struct ProgramState {
  std::uint8_t* heightMap = nullptr;
  std::uint8_t* frameBuffer = nullptr;
  std::uint8_t* background = nullptr;
  double cameraAngle = 0.0;  // running sum of the angle steps, in radians
  std::int16_t pulseLevel = 0;
  bool pulseRising = false;
  std::uint32_t randomSeed = 0;  // the pseudo-random source's (terrain/random.h)
  RenderState render;
};

extern ProgramState programState;

// The program's globals by their own names. The blocks themselves are the
// PC's memory; the program holds only pointers to them.
inline std::uint8_t*& HeightMap = programState.heightMap;
inline std::uint8_t*& FrameBuffer = programState.frameBuffer;
inline std::uint8_t*& Background = programState.background;
inline double& cameraAngle = programState.cameraAngle;
inline std::int16_t& pulseLevel = programState.pulseLevel;
inline bool& pulseRising = programState.pulseRising;
