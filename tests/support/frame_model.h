// Frame n of the flight two ways: from the program running on the emulated PC
// for n frames, and from a model written apart from the program, which builds
// frame n from scratch: its own height map (midpoint displacement with its own
// random source), the logo over colour 0, the straightforward renderer of
// tests/support, the camera from its own running sum of the angle steps, the
// pulse level from the frame number, and the DAC from the palette ramps in
// closed form. After any number of frames the two must agree.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pc/dac.h"
#include "tests/support/png_reader.h"

struct Frame {
  std::array<std::uint8_t, 64'000> pixels{};
  std::array<pc::Rgb6, 256> dac{};
};

// Runs the program headless, in this process, up to the presentation of frame
// `n` and returns what the PC showed then.
Frame RunProgramToFrame(std::uint64_t n);
// Frame `n` as the model makes it.
Frame ModelFrame(std::uint64_t n);
// The model's landscape, 320 x 200 heights.
const std::array<std::uint8_t, 64'000>& ModelHeightMap();
// Empty when a captured PNG holds the model's pixels and its DAC widened to
// 8 bits (round(v * 255 / 63)); otherwise what differs first.
std::string CaptureDiffers(const IndexedPng& png, const Frame& model);
