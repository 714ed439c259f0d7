// Frame n of the flight two ways: from the program running on the emulated PC
// for n frames, and from a straightforward model that builds frame n from
// scratch (the height map and background made afresh, the camera from the
// running sum of the angle steps, the pulse level from the frame number, one
// render). After any number of frames the two must agree.
#pragma once

#include <array>
#include <cstdint>

#include "pc/dac.h"

struct Frame {
  std::array<std::uint8_t, 64'000> pixels{};
  std::array<pc::Rgb6, 256> dac{};
};

// Runs the program headless, in this process, up to the presentation of frame
// `n` and returns what the PC showed then.
Frame RunProgramToFrame(std::uint64_t n);
// Frame `n` as the model makes it.
Frame ModelFrame(std::uint64_t n);
