#include "render/line_marks.h"

#include <cstring>

namespace {

using Keys = std::int16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));
using Bytes8 = std::uint8_t __attribute__((vector_size(8)));

constexpr std::uint32_t kBlockColumns = 32;
constexpr std::uint32_t kBlocks = kScreenWidth / kBlockColumns;
constexpr std::uint32_t kBlockKeys = kBlockColumns / 8;

// A mark is (64 - depth) * 256 + 255 - colour, so that the nearest depth has
// the greatest mark and 0 is no mark; the low byte holds the colour inverted.
// Row kNoLine takes the marks of lines that open no span and is never read.
// A cell's 8 lanes reach up to 7 columns past its block, and past column 319.
constexpr std::uint32_t kPitch = kScreenWidth + kBlockColumns;
alignas(64) std::int16_t marks[kNoLine + 1][kPitch];

Keys Max(Keys a, Keys b) {
  return a > b ? a : b;
}

template <typename V>
V Load(const void* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
void Store(void* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// The low bytes of 16 marks, inverted: the colours, 255 where no mark.
Bytes Colours(Keys low, Keys high) {
  const Bytes packed =
      __builtin_shufflevector(reinterpret_cast<Bytes>(low), reinterpret_cast<Bytes>(high), 0, 2, 4,
                              6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  return ~packed;
}

struct Layout {
  Keys firstLanes[9];  // firstLanes[w]: the first w lanes set
  // The first cell of each depth that starts in each block, and the cell
  // count after the last block.
  std::uint8_t blockCell[kDepthRows][kBlocks + 1];
  Layout() {
    for (std::int32_t w = 0; w <= 8; ++w) {
      for (std::int32_t lane = 0; lane < 8; ++lane) firstLanes[w][lane] = lane < w ? -1 : 0;
    }
    const SamplePattern& pattern = Pattern();
    for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
      std::uint32_t cell = 0;
      for (std::uint32_t block = 0; block <= kBlocks; ++block) {
        while (cell < pattern.cellCount[depth] &&
               pattern.firstColumn[depth][cell] < block * kBlockColumns) {
          ++cell;
        }
        blockCell[depth][block] = static_cast<std::uint8_t>(cell);
      }
    }
  }
};

// Marks the lines of the cells of depths 1-50 that start in `block`.
void MarkBlock(const Layout& layout, const DepthSamples& samples, std::uint32_t block) {
  const SamplePattern& pattern = Pattern();
  for (std::int32_t depth = 1; depth < kDepthRows; ++depth) {
    const std::uint16_t* firstColumn = pattern.firstColumn[depth];
    const std::uint8_t* cellLine = samples.cellLine[depth];
    const std::uint8_t* nearerColours = samples.colour[depth - 1];
    const Keys depthMark = Keys{} + static_cast<std::int16_t>((64 - depth) * 256 + 255);
    const std::uint32_t end = layout.blockCell[depth][block + 1];
    for (std::uint32_t cell = layout.blockCell[depth][block]; cell < end; ++cell) {
      const std::uint32_t column = firstColumn[cell];
      const std::uint32_t width = firstColumn[cell + 1] - column;
      const Keys colours = __builtin_convertvector(Load<Bytes8>(nearerColours + column), Keys);
      const Keys mark = (depthMark - colours) & layout.firstLanes[width];
      std::int16_t* slot = &marks[cellLine[cell]][column];
      Store(slot, Max(Load<Keys>(slot), mark));
    }
  }
}

// Paints the block's rows from the running maximum of its marks, clearing
// them.
void PaintBlock(std::uint32_t block, std::uint32_t firstRow, std::uint8_t* frameBuffer) {
  const std::uint32_t x0 = block * kBlockColumns;
  Keys nearest[kBlockKeys] = {};
  for (std::uint32_t row = firstRow; row <= kBottomRow; ++row) {
    std::int16_t* rowMarks = &marks[row][x0];
#pragma GCC unroll 8
    for (std::uint32_t k = 0; k < kBlockKeys; ++k) {
      nearest[k] = Max(nearest[k], Load<Keys>(rowMarks + 8 * k));
      Store(rowMarks + 8 * k, Keys{});
    }
    std::uint8_t* out = frameBuffer + row * kScreenWidth + x0;
#pragma GCC unroll 4
    for (std::uint32_t k = 0; k < kBlockKeys; k += 2) {
      const Bytes colours = Colours(nearest[k], nearest[k + 1]);
      const Bytes keep = reinterpret_cast<Bytes>(colours == 255);
      std::uint8_t* at = out + 8 * k;
      Store(at, (colours & ~keep) | (Load<Bytes>(at) & keep));
    }
  }
}

}  // namespace

void PaintFromLines(const DepthSamples& samples, std::uint8_t* frameBuffer) {
  static const Layout layout;
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    MarkBlock(layout, samples, block);
    PaintBlock(block, samples.topRow, frameBuffer);
  }
}
