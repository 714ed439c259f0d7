#include <cstring>

#include "pc/machine.h"
#include "vga/display.h"

// The buffers never overlap, so a block move in ascending order is the same as
// memcpy; each call touches exactly the first 64,000 bytes.
void ClearBuffer(std::uint8_t* buffer) {
  std::memset(buffer, 0, kScreenBufferBytes);
}

void CopyBuffer(const std::uint8_t* source, std::uint8_t* destination) {
  std::memcpy(destination, source, kScreenBufferBytes);
}

void ShowBuffer(const std::uint8_t* buffer) {
  pc::MoveToVideoMemory(0, buffer, kScreenBufferBytes / 4);
}
