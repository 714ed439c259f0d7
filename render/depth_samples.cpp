#include "render/depth_samples.h"

#include <algorithm>
#include <cstring>

#include "render/cpu_features.h"

#ifdef VORLUND_X86
#include <tmmintrin.h>

#include "render/column_cells.h"
#endif

namespace {

using Bytes = std::uint8_t __attribute__((vector_size(16)));

struct Splats {
  std::uint64_t colour[256];  // the colour of each height, eight times
};

constexpr Splats MakeSplats() {
  Splats splats{};
  for (std::uint32_t h = 0; h < 256; ++h) splats.colour[h] = (h >> 2) * 0x0101010101010101ull;
  return splats;
}

constexpr Splats kSplats = MakeSplats();

Bytes Load(const std::uint8_t* p) {
  Bytes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Copies `count` heights of a map row 16 at a time, so up to 15 bytes more
// from the row and into `to`: a copy from column c reads at most to column
// c + count + 15, which stays within the row when c + count is at most 256.
void CopyCells(std::uint8_t* to, const std::uint8_t* from, std::uint32_t count) {
  for (std::uint32_t i = 0; i < count; i += 16) std::memcpy(to + i, from + i, 16);
}

#ifdef VORLUND_X86
// The colour row of a depth, 16 columns at a time (see column_cells.h).
__attribute__((target("ssse3"))) void ShuffledColours(const std::uint8_t* heights,
                                                      const ColumnCells& blocks, std::int32_t depth,
                                                      std::uint8_t* colour) {
  const __m128i low6 = _mm_set1_epi8(0x3F);
  for (std::uint32_t block = 0; block < kColumnBlocks; ++block) {
    const __m128i cells =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(heights + blocks.firstCell[depth][block]));
    const __m128i colours = _mm_and_si128(_mm_srli_epi16(cells, 2), low6);
    for (std::uint32_t half = 0; half < 2; ++half) {
      __m128i lanes;
      std::memcpy(&lanes, &blocks.lanes[depth][block][16 * half], sizeof lanes);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(colour + 32 * block + 16 * half),
                       _mm_shuffle_epi8(colours, lanes));
    }
  }
}
#endif

ColourRows colourRows = HasSsse3() ? ColourRows::kShuffled : ColourRows::kCellByCell;

}  // namespace

ColourRows ColourRowsUsed() {
  return colourRows;
}

void UseColourRows(ColourRows how) {
  if (how == ColourRows::kShuffled && !HasSsse3()) return;
  colourRows = how;
}

void SampleDepthRows(const std::uint8_t* heightMap, const LineTables& tables, std::int16_t cameraX,
                     std::int16_t cameraY, bool withColours, DepthSamples& samples) {
  const Splats& splats = kSplats;
#ifdef VORLUND_X86
  const ColumnCells& blocks = kColumnCells;
#endif
  const SamplePattern& pattern = Pattern();
  const bool wideLines = HasAvx2();
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::uint8_t* mapRow = heightMap + MapRowOffset(depth, cameraY);
    const std::uint32_t firstCell = FirstMapX(depth, cameraX) >> 8;
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    const std::uint32_t cells = pattern.cellCount[depth];
    std::uint8_t* colour = samples.colour[depth];
    std::uint8_t* lines = samples.cellLine[depth];
    // The sampled map columns wrap from 255 to 0.
    const std::uint32_t unwrapped = std::min(cells, 256 - firstCell);
    // The depth's heights, read in place or, where the columns wrap, copied
    // in two; then the lines and colours from them; depth 50's colours are
    // never used.
    const std::uint8_t* heights = mapRow + firstCell;
    if (unwrapped < cells) {
      std::uint8_t* copy = samples.cellHeight[depth];
      CopyCells(copy, heights, unwrapped);
      CopyCells(copy + unwrapped, mapRow, cells - unwrapped);
      heights = copy;
    }
    samples.heights[depth] = heights;
    CellLines(heights, cells, depth, tables, lines, wideLines);
    if (depth == kFarthestDepth || !withColours) {
      // nothing more
#ifdef VORLUND_X86
    } else if (colourRows == ColourRows::kShuffled) {
      ShuffledColours(heights, blocks, depth, colour);
#endif
    } else {
      for (std::uint32_t cell = 0; cell < cells; ++cell) {
        std::memcpy(&colour[firstColumn[cell]], &splats.colour[heights[cell]], 8);
      }
    }
    const Bytes noLines = Bytes{} + kNoLine;
    std::memcpy(lines + cells, &noLines, sizeof noLines);
  }
  // kNoLine lies between every line row and kOffScreen.
  Bytes highest = Bytes{};
  Bytes top = Bytes{} + kNoLine;
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    for (std::uint32_t i = 0; i < pattern.cellCount[depth]; i += 16) {
      const Bytes lines = Load(samples.cellLine[depth] + i);
      highest = highest > lines ? highest : lines;
      if (depth > 0) top = top < lines ? top : lines;
    }
  }
  std::uint8_t highestLine = 0;
  std::uint8_t topRow = kNoLine;
  for (std::uint32_t i = 0; i < 16; ++i) {
    highestLine = highestLine > highest[i] ? highestLine : highest[i];
    topRow = topRow < top[i] ? topRow : top[i];
  }
  samples.exact = highestLine != kOffScreen;
  samples.topRow = topRow;
}
