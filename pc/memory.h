// The PC's free memory, from which the program obtains its blocks.
//
// Blocks are carved byte-exact, with no header and no rounding, so a pool of N
// bytes meets requests until their sizes add up past N. A block is never given
// back: the end of the process frees everything. Fresh blocks hold whatever the
// memory held before, which here is a fixed pattern rather than zeros.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pc {

// A 386 with 640 KiB of conventional memory and DOS loaded high leaves about
// 600 KB to a program; after this program's own image that is 560,000 bytes.
inline constexpr std::uint64_t kDefaultFreeMemory = 560'000;
inline constexpr std::uint8_t kUnsetMemoryPattern = 0xA5;

struct Memory {
  std::uint64_t freeBytes = kDefaultFreeMemory;
  std::vector<std::unique_ptr<std::uint8_t[]>> blocks;

  void Reset(std::uint64_t bytes);
  // A block of `bytes` bytes, or nullptr when what is left cannot hold it.
  std::uint8_t* Allocate(std::uint32_t bytes);
};

}  // namespace pc
