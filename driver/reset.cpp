#include "driver/reset.h"

#include "driver/globals.h"
#include "terrain/random.h"

void ResetProgram() {
  HeightMap = nullptr;
  FrameBuffer = nullptr;
  Background = nullptr;
  cameraAngle = 0.0;
  pulseLevel = 0;
  pulseRising = false;
  randomSeed = 0;
}
