// Reads back an 8-bit indexed PNG, for checking captures.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct IndexedPng {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> pixels;
  std::vector<std::array<std::uint8_t, 3>> palette;
  std::uint32_t physX = 0;  // pixels per unit, from pHYs, 0 when absent
  std::uint32_t physY = 0;
};

// False when the file is missing or is not an 8-bit palette PNG.
bool ReadIndexedPng(const std::string& path, IndexedPng& image);
