#include "pc/memory.h"

#include <cstring>

namespace pc {

void Memory::Reset(std::uint64_t bytes) {
  freeBytes = bytes;
  blocks.clear();
}

std::uint8_t* Memory::Allocate(std::uint32_t bytes) {
  if (bytes > freeBytes) return nullptr;
  freeBytes -= bytes;
  // Each block is its own host allocation, so that a stray access past its end
  // shows up under AddressSanitizer.
  // Left uninitialised (the pattern follows); as make_unique_for_overwrite,
  // which the page's C++ library lacks.
  std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[bytes == 0 ? 1 : bytes]);
  std::memset(block.get(), kUnsetMemoryPattern, bytes);
  blocks.push_back(std::move(block));
  return blocks.back().get();
}

}  // namespace pc
