/* The first frame, written straightforwardly: what `vorlund --headless
 * --frames 1` computes, as a plain C program would, with no emulated PC. It
 * generates the height map by midpoint displacement, builds the background
 * with the logo, sets mode 13h (its default palette), loads the terrain ramps
 * and frame 1's logo ramp, draws frame
 * 1 with the renderer's plain loops (far to near, one span per column and
 * depth row), copies it to a stand-in for graphics memory, and prints the
 * digest of that picture: FNV-1a over the 64,000 pixels and then the 256
 * colours, each 6-bit value v as round(v * 255 / 63).
 *
 *   first_frame
 *
 * bench/report times it as a whole process beside `vorlund --headless
 * --frames 1`, and checks first that both show the same frame. */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

enum { kWidth = 320, kHeight = 200, kBytes = kWidth * kHeight, kLogoBytes = 14080 };

static const uint8_t kLogo[kLogoBytes] = {
#include "driver/logo_image.inc"
};

static uint8_t heightMap[kBytes];
static uint8_t frameBuffer[kBytes];
static uint8_t background[kBytes];
static uint8_t videoMemory[kBytes];
static uint8_t dac[256][3];
static uint32_t randomSeed;

static uint16_t RandomBelow(uint16_t range) {
  randomSeed = randomSeed * 134775813u + 1u;
  return (uint16_t)(((uint64_t)randomSeed * range) >> 32);
}

static uint8_t DisplaceHeight(int32_t sum, int32_t amplitude, int32_t divisor) {
  const int32_t r = RandomBelow((uint16_t)amplitude);
  return (uint8_t)((sum + amplitude - r) / divisor % 160);
}

static void SubdivideTerrain(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 - x1 < 2 && y2 - y1 < 2) return;
  const int32_t tl = heightMap[y1 * kWidth + x1];
  const int32_t bl = heightMap[y2 * kWidth + x1];
  const int32_t tr = heightMap[y1 * kWidth + x2];
  const int32_t br = heightMap[y2 * kWidth + x2];
  const int32_t mx = (x1 + x2) / 2;
  const int32_t my = (y1 + y2) / 2;
  const int32_t amplitude = ((x2 - x1) + (y2 - y1)) * 5 / 3;
  if (heightMap[y1 * kWidth + mx] == 0)
    heightMap[y1 * kWidth + mx] = DisplaceHeight(tl + tr, amplitude, 2);
  if (heightMap[my * kWidth + x1] == 0)
    heightMap[my * kWidth + x1] = DisplaceHeight(tl + bl, amplitude, 2);
  if (heightMap[my * kWidth + x2] == 0)
    heightMap[my * kWidth + x2] = DisplaceHeight(tr + br, amplitude, 2);
  if (heightMap[y2 * kWidth + mx] == 0)
    heightMap[y2 * kWidth + mx] = DisplaceHeight(bl + br, amplitude, 2);
  heightMap[my * kWidth + mx] = DisplaceHeight(tl + tr + bl + br, amplitude, 4);
  SubdivideTerrain(x1, y1, mx, my);
  SubdivideTerrain(mx, y1, x2, my);
  SubdivideTerrain(x1, my, mx, y2);
  SubdivideTerrain(mx, my, x2, y2);
}

/* The palette a mode set loads: the 16 EGA colours, 16 greys and nine rings
 * of 24 hues; entries 248-255 black. */
static void SetDefaultPalette(void) {
  static const uint8_t kGreys[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  static const uint8_t kRings[9][2] = {{63, 0},  {63, 31}, {63, 45}, {28, 0}, {28, 14},
                                       {28, 20}, {16, 0},  {16, 8},  {16, 11}};
  memset(dac, 0, sizeof dac);
  for (uint32_t i = 0; i < 16; ++i) {
    const uint8_t base = (i & 8u) ? 21 : 0;
    const uint8_t on = (i & 8u) ? 63 : 42;
    dac[i][0] = (i & 4u) ? on : base;
    dac[i][1] = (i & 2u) ? on : base;
    dac[i][2] = (i & 1u) ? on : base;
  }
  dac[6][0] = 42;
  dac[6][1] = 21;
  dac[6][2] = 0;
  for (uint32_t i = 0; i < 16; ++i) dac[16 + i][0] = dac[16 + i][1] = dac[16 + i][2] = kGreys[i];
  uint32_t index = 32;
  for (uint32_t ring = 0; ring < 9; ++ring) {
    const int32_t hi = kRings[ring][0], lo = kRings[ring][1];
    for (int32_t h = 0; h < 24; ++h, ++index) {
      static const int32_t kPhase[3] = {0, 16, 8};
      for (uint32_t c = 0; c < 3; ++c) {
        const int32_t x = ((h - kPhase[c]) % 24 + 24) % 24;
        const int32_t t = x < 4 ? x : x < 12 ? 4 : x < 16 ? 16 - x : 0;
        dac[index][c] = (uint8_t)(lo + (hi - lo) * t / 4);
      }
    }
  }
}

static void SetPaletteRamp(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                           int32_t first, int32_t last) {
  const int32_t n = last - first + 1;
  int32_t r = r1 * 256, g = g1 * 256, b = b1 * 256;
  const int32_t dr = (r2 - r1 + 1) * 256 / n;
  const int32_t dg = (g2 - g1 + 1) * 256 / n;
  const int32_t db = (b2 - b1 + 1) * 256 / n;
  for (int32_t i = first; i <= last; ++i) {
    dac[i][0] = (uint8_t)(r / 256);
    dac[i][1] = (uint8_t)(g / 256);
    dac[i][2] = (uint8_t)(b / 256);
    r += dr;
    g += dg;
    b += db;
  }
}

static void RenderLandscape(int32_t cameraX, int32_t cameraY, int32_t altitude) {
  uint8_t columnLine[kWidth];
  for (int32_t i = 1; i < kWidth; ++i) columnLine[i] = 200;
  for (int32_t depth = 50; depth >= 0; --depth) {
    const int32_t groundRow =
        199 - depth + ((25600 / (depth + 1)) >> 8) + (2 * altitude) / (depth + 1);
    uint16_t mapX = (uint16_t)(cameraX * 256 - depth * 128 - 5120);
    const uint16_t mapXStep = (uint16_t)((depth * 256 + 10240) / 320);
    const int32_t heightScale = 256 - (depth * 256) / 100;
    const int32_t mapRowOffset = ((depth + cameraY) % 200) * kWidth;
    for (int32_t i = 1; i < kWidth; ++i) {
      const int32_t cellHeight = heightMap[mapRowOffset + (mapX >> 8)];
      int32_t lineRow = groundRow - ((cellHeight * heightScale) >> 8);
      if (lineRow > 199) lineRow = 199;
      if (columnLine[i] < lineRow) {
        for (int32_t row = columnLine[i]; row <= lineRow; ++row)
          frameBuffer[row * kWidth + i] = (uint8_t)(cellHeight >> 2);
      }
      mapX = (uint16_t)(mapX + mapXStep);
      columnLine[i] = (uint8_t)lineRow;
    }
  }
}

int main(void) {
  /* Start-up. */
  memcpy(background, kLogo, kLogoBytes);
  memcpy(frameBuffer, background, kBytes);
  SubdivideTerrain(0, 0, 319, 199);
  SetDefaultPalette();
  SetPaletteRamp(0, 0, 0, 5, 5, 5, 0, 16);
  SetPaletteRamp(5, 5, 5, 23, 23, 13, 16, 32);
  SetPaletteRamp(23, 23, 13, 63, 63, 63, 32, 64);
  /* Frame 1: pulse level 1, angle 0.05. */
  const int32_t level = 1;
  SetPaletteRamp(0, 0, 0, level, level, level, 64, 128);
  const double angle = 0.0 + 0.05;
  const int32_t cameraX = (int32_t)lround(sin(angle) * 64) + 160;
  const int32_t cameraY = (int32_t)lround(cos(angle) * 64) + 100;
  RenderLandscape(cameraX, cameraY, 100);
  memcpy(videoMemory, frameBuffer, kBytes);
  memcpy(frameBuffer, background, kBytes);

  uint32_t digest = 2166136261u;
  for (uint32_t i = 0; i < kBytes; ++i) digest = (digest ^ videoMemory[i]) * 16777619u;
  for (uint32_t i = 0; i < 256; ++i) {
    for (uint32_t c = 0; c < 3; ++c) {
      const uint8_t v = (uint8_t)((dac[i][c] * 255u + 31u) / 63u);
      digest = (digest ^ v) * 16777619u;
    }
  }
  printf("%08x\n", digest);
  return 0;
}
