// The renderer with any height map and any camera column, row and altitude.
// Input: cameraX, cameraY and altitude as little-endian 16-bit words, then
// height-map bytes, repeated to fill the map. The height map and the frame
// buffer are exactly 64,000-byte heap blocks, so AddressSanitizer catches any access
// beyond them. The renderer draws only in columns 1-319 and only in the
// landscape's colours 0-63.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_check.h"
#include "render/landscape.h"

namespace {

constexpr std::size_t kBytes = 64'000;
constexpr std::uint8_t kUntouched = 0xEE;  // outside the landscape's colours

std::int16_t Word(const std::uint8_t* data, std::size_t size, std::size_t at) {
  const std::uint8_t low = at < size ? data[at] : 0;
  const std::uint8_t high = at + 1 < size ? data[at + 1] : 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | (high << 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::int16_t cameraX = Word(data, size, 0);
  const std::int16_t cameraY = Word(data, size, 2);
  const std::int16_t altitude = Word(data, size, 4);
  const std::uint8_t* heights = size > 6 ? data + 6 : nullptr;
  const std::size_t heightBytes = size > 6 ? size - 6 : 0;

  auto heightMap = std::make_unique<std::uint8_t[]>(kBytes);
  auto frameBuffer = std::make_unique<std::uint8_t[]>(kBytes);
  for (std::size_t i = 0; i < kBytes; ++i) {
    heightMap[i] = heightBytes > 0 ? heights[i % heightBytes] : 0;
  }
  std::memset(frameBuffer.get(), kUntouched, kBytes);

  RenderLandscapeInto(heightMap.get(), frameBuffer.get(), cameraX, cameraY, altitude);

  for (std::size_t i = 0; i < kBytes; ++i) {
    const std::uint8_t pixel = frameBuffer[i];
    if (i % 320 == 0) {
      FUZZ_CHECK(pixel == kUntouched);
    } else {
      FUZZ_CHECK(pixel == kUntouched || pixel < 64);
    }
  }
  return 0;
}
