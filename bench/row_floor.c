/* The row-order floor: what any program that shows these frames pays at
 * least, frame after frame. It writes 60,800 pixel bytes (rows 10-199 of a
 * 320 x 200 frame buffer) in row order, copies the frame buffer to a stand-in
 * for graphics memory and a background back into the frame buffer (64,000
 * bytes each), and writes the 768 bytes of a 256-entry palette.
 *
 *   row_floor FRAMES
 *
 * bench/report times it as a whole process beside `vorlund --headless
 * --frames FRAMES`. It prints one checksum of graphics memory, so that no
 * write can be left out. */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { kWidth = 320, kHeight = 200, kBytes = kWidth * kHeight, kFirstRow = 10 };

static uint8_t frameBuffer[kBytes];
static uint8_t background[kBytes];
static uint8_t videoMemory[kBytes];
static uint8_t palette[256][3];
static uint8_t columns[kWidth]; /* what each column adds to its row's colour */

/* The compiler may not drop or merge the stores before it. */
static void Seen(void* p) {
  __asm__ volatile("" : : "r"(p) : "memory");
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fputs("usage: row_floor FRAMES\n", stderr);
    return 2;
  }
  char* end = NULL;
  const unsigned long frames = strtoul(argv[1], &end, 10);
  if (*argv[1] == '\0' || *end != '\0' || frames == 0 || frames > 100000000ul) {
    fputs("row_floor: FRAMES must be a number from 1 to 100000000\n", stderr);
    return 2;
  }
  for (uint32_t i = 0; i < kBytes; ++i)
    background[i] = (uint8_t)(i < 44u * kWidth ? 64u + i % 64u : 0u);
  memcpy(frameBuffer, background, kBytes);
  for (uint32_t x = 0; x < kWidth; ++x) columns[x] = (uint8_t)(x >> 3);
  for (unsigned long frame = 1; frame <= frames; ++frame) {
    for (uint32_t i = 0; i < 256; ++i) {
      palette[i][0] = (uint8_t)((i * 3u + frame) & 63u);
      palette[i][1] = (uint8_t)((i * 5u + frame) & 63u);
      palette[i][2] = (uint8_t)((i * 7u + frame) & 63u);
    }
    Seen(palette);
    const uint8_t shift = (uint8_t)frame;
    for (uint32_t row = kFirstRow; row < kHeight; ++row) {
      uint8_t* out = frameBuffer + row * kWidth;
      const uint8_t colour = (uint8_t)((row + shift) >> 2);
      for (uint32_t x = 0; x < kWidth; ++x) out[x] = (uint8_t)(colour + columns[x]);
    }
    Seen(frameBuffer);
    memcpy(videoMemory, frameBuffer, kBytes);
    Seen(videoMemory);
    memcpy(frameBuffer, background, kBytes);
    Seen(frameBuffer);
  }
  uint32_t sum = 0;
  for (uint32_t i = 0; i < kBytes; ++i) sum = sum * 31u + videoMemory[i];
  for (uint32_t i = 0; i < 256; ++i)
    sum = sum * 31u + palette[i][0] + palette[i][1] + palette[i][2];
  printf("%08x\n", (unsigned)sum);
  return 0;
}
