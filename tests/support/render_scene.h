// What the benchmarks render: the program's own landscape, and the camera of
// the driver's flight, frame by frame.
#pragma once

#include <cstdint>
#include <vector>

#include "driver/program.h"

// The camera of frames 1..frames, as the driver derives it.
std::vector<CameraPosition> DriverCameraPath(int frames);
// The landscape the program generates at start-up, 64,001 bytes.
std::vector<std::uint8_t> GeneratedLandscape();
