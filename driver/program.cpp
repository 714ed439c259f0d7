#include "driver/program.h"

#include <cmath>

#include "driver/background.h"
#include "driver/globals.h"
#include "driver/runtime.h"
#include "pc/machine.h"
#include "render/landscape.h"
#include "terrain/heightmap.h"
#include "vga/display.h"
#include "vga/palette.h"

// 64 * sin or cos of the angle, rounded to nearest with halves away from zero,
// plus the centre, as a 32-bit sum whose low 16 bits are passed on.
std::int16_t CircleCoordinate(double unit, std::int32_t centre) {
  const auto offset = static_cast<std::int32_t>(std::round(unit * kCircleRadius));
  const auto sum = static_cast<std::uint32_t>(offset) + static_cast<std::uint32_t>(centre);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(sum & 0xFFFFu));
}

CameraPosition CameraAt(double angle) {
  const std::int16_t x = CircleCoordinate(std::sin(angle), kCircleCentreX);
  const std::int16_t y = CircleCoordinate(std::cos(angle), kCircleCentreY);
  return {x, y};
}

void StartUp() {
  HeightMap = GetBlock(kHeightMapRequest);
  FrameBuffer = GetBlock(kFrameBufferRequest);
  Background = GetBlock(kBackgroundRequest);
  BuildBackground();
  CopyBuffer(Background, FrameBuffer);
  ClearBuffer(HeightMap);
  SubdivideTerrain(0, 0, 319, 199);
  SetGraphicsMode();
  SetPaletteRamp(0, 0, 0, 5, 5, 5, 0, 16);
  SetPaletteRamp(5, 5, 5, 23, 23, 13, 16, 32);
  SetPaletteRamp(23, 23, 13, 63, 63, 63, 32, 64);
  pulseRising = true;
  pulseLevel = kPulseLow;
}

namespace {

[[noreturn]] void ShutDown() {
  WaitKeystroke();
  SetTextMode();
  const std::uint8_t error = WriteLine(kCreditLine);
  if (error != 0) RunError(error, kCreditWrite);
  Halt(0);
}

}  // namespace

void PulseStep() {
  pulseLevel = static_cast<std::int16_t>(pulseRising ? pulseLevel + 1 : pulseLevel - 1);
  if (pulseLevel == kPulseLow) pulseRising = true;
  if (pulseLevel == kPulseHigh) pulseRising = false;
}

bool EscapePressed() {
  return pc::In(0x60) == 1;
}

bool RunFrame() {
  PulseStep();
  const auto level = static_cast<std::uint8_t>(pulseLevel);
  SetPaletteRamp(0, 0, 0, level, level, level, 64, 128);
  WaitRetrace();
  cameraAngle = cameraAngle + kAngleStep;
  const CameraPosition camera = CameraAt(cameraAngle);
  RenderLandscape(camera.x, camera.y, kAltitude);
  ShowBuffer(FrameBuffer);
  // CopyBuffer(Background, FrameBuffer), the restore, is the next
  // RenderLandscape's: it paints over the Background, and puts it back
  // where it does not paint.
  return EscapePressed();
}

void ProgramMain() {
  InstallRuntimeHandlers();
  StartUp();
  while (!RunFrame()) {
  }
  ShutDown();
}
