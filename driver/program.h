// The program: start-up, frame loop and shutdown.
#pragma once

#include <cstdint>

// Reads the keyboard controller's data port once: true when it holds 1, the
// Esc key's make code. The BIOS keyboard buffer is neither read nor changed.
bool EscapePressed();
// Moves pulseLevel one step in its direction and turns at 0 and 63.
void PulseStep();
// 64 * `unit` (a sine or cosine) rounded to nearest, halves away from zero,
// plus `centre`, formed as a 32-bit sum whose low 16 bits are the coordinate.
std::int16_t CircleCoordinate(double unit, std::int32_t centre);
// The camera over the height map at `angle`: column from the sine, then row
// from the cosine.
struct CameraPosition {
  std::int16_t x;
  std::int16_t y;
};
CameraPosition CameraAt(double angle);
// Takes the three blocks, builds the background and the landscape, and sets
// the graphics mode and the palette the frame loop starts from.
void StartUp();
// One pass of the frame loop; true when the loop is to be left.
bool RunFrame();
// The whole program. It ends the process and never returns.
[[noreturn]] void ProgramMain();

inline constexpr double kAngleStep = 0.05;
inline constexpr std::int32_t kCircleCentreX = 160;
inline constexpr std::int32_t kCircleCentreY = 100;
inline constexpr double kCircleRadius = 64.0;
inline constexpr std::int16_t kAltitude = 100;
inline constexpr std::int16_t kPulseLow = 0;
inline constexpr std::int16_t kPulseHigh = 63;
inline constexpr char kCreditLine[] = "Coded by Pilvo / Vorlund 1997";
