#include "render/line_marks.h"

#include <bit>
#include <cstring>

#include "driver/globals.h"

namespace {

using Keys = std::int16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(16)));

// A mark's low byte is its first byte in memory.
static_assert(std::endian::native == std::endian::little);

constexpr std::uint32_t kBlocks = kScreenWidth / kBlockColumns;
constexpr std::uint32_t kBlockKeys = kBlockColumns / 8;

// A mark is (64 - depth) * 256 + 255 - colour, so that the nearest depth has
// the greatest mark and 0 is no mark; the low byte holds the colour inverted.
// Row kNoLine takes the marks of lines that open no span and is never read.
// The marks of one block at a time (RenderState::marks): a cell's 8 lanes
// reach up to 7 columns past its block, which go on to the next block.
auto& marks = programState.render.marks;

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

// One cell to mark: where its line and its nearer colours are in the depth
// samples, its first column in the block, and its depth and width.
struct Cell {
  std::uint16_t line;
  std::uint16_t colours;
  std::uint16_t column;
  std::uint16_t kind;  // depth * 9 + width
};

constexpr std::uint32_t kMaxBlockCells = 512;

struct Layout {
  // A cell's mark less its colours, by depth and width; 0 in the lanes past
  // its width, which so take marks of 0 or less and leave the grid as it is.
  alignas(16) std::int16_t markBase[kDepthRows * 9][8];
  // The cells of depths 1-50 that start in each block. Cells of one depth or
  // of nearby depths can share a row with overlapping lanes, so every third
  // cell of every fifth depth is taken in turn, which keeps a mark's load
  // away from the stores just before it.
  Cell cells[kBlocks][kMaxBlockCells];
  std::uint16_t cellCount[kBlocks];
};

constexpr void FillLayout(Layout& layout, const SamplePattern& pattern) {
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    for (std::int32_t w = 0; w <= 8; ++w) {
      for (std::int32_t lane = 0; lane < 8; ++lane) {
        layout.markBase[depth * 9 + w][lane] =
            static_cast<std::int16_t>(lane < w ? (64 - depth) * 256 + 255 : 0);
      }
    }
  }
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    std::uint16_t n = 0;
    for (std::uint32_t phase = 0; phase < 15; ++phase) {
      for (std::int32_t depth = 1 + phase / 3; depth < kDepthRows; depth += 5) {
        const std::uint16_t* firstColumn = pattern.firstColumn[depth];
        for (std::uint32_t cell = phase % 3; cell < pattern.cellCount[depth]; cell += 3) {
          if (firstColumn[cell] / kBlockColumns != block) continue;
          layout.cells[block][n++] = Cell{
              static_cast<std::uint16_t>(Bits(depth) * kCellLinePitch + cell),
              static_cast<std::uint16_t>(Bits(depth - 1) * kColourPitch + firstColumn[cell]),
              static_cast<std::uint16_t>(firstColumn[cell] - block * kBlockColumns),
              static_cast<std::uint16_t>(depth * 9 + firstColumn[cell + 1] - firstColumn[cell])};
        }
      }
    }
    layout.cellCount[block] = n;
  }
}

#ifdef VORLUND_TABLES_AT_FIRST_USE
void FillLayoutAtFirstUse(Layout& layout) {
  FillLayout(layout, Pattern());
}
const Layout& LayoutTable() {
  return FilledAtFirstUse<Layout, FillLayoutAtFirstUse>();
}
#else
constexpr Layout kLayout = [] {
  Layout layout{};
  FillLayout(layout, Pattern());
  return layout;
}();
const Layout& LayoutTable() {
  return kLayout;
}
#endif

Keys Widen(Bytes low8) {
  return reinterpret_cast<Keys>(__builtin_shufflevector(low8, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19,
                                                        4, 20, 5, 21, 6, 22, 7, 23));
}

// Marks the lines of the cells that start in `block`.
void MarkBlock(const Layout& layout, const DepthSamples& samples, std::uint32_t block) {
  const std::uint8_t* lines = &samples.cellLine[0][0];
  const std::uint8_t* colours = &samples.colour[0][0];
  const Cell* cells = layout.cells[block];
  const std::uint32_t count = layout.cellCount[block];
  // Unrolled, the marks of a few cells are under way at once.
#pragma GCC unroll 4
  for (std::uint32_t i = 0; i < count; ++i) {
    const Cell cell = cells[i];
    const Keys mark =
        Load<Keys>(layout.markBase[cell.kind]) - Widen(Load<Bytes>(colours + cell.colours));
    std::int16_t* slot = &marks[lines[cell.line]][cell.column];
    Store(slot, Max(Load<Keys>(slot), mark));
  }
}

using Nearest = Keys[kBlockKeys];

// Takes the marks of a row into the running maximum, clears them, and moves
// those that reach past the block to the next block's first columns.
inline __attribute__((always_inline)) void TakeRow(std::uint32_t row, Nearest& nearest) {
  std::int16_t* rowMarks = marks[row];
#pragma GCC unroll 8
  for (std::uint32_t k = 0; k < kBlockKeys; ++k) {
    nearest[k] = Max(nearest[k], Load<Keys>(rowMarks + 8 * k));
  }
  Store(rowMarks, Load<Keys>(rowMarks + kBlockColumns));
#pragma GCC unroll 8
  for (std::uint32_t k = 1; k <= kBlockKeys; ++k) Store(rowMarks + 8 * k, Keys{});
}

// Paints the block's rows from the running maximum of its marks: while some
// column has no line yet those columns keep their pixels, and then every
// row is painted whole. Block 0 keeps screen column 0 throughout.
void PaintBlock(std::uint32_t block, std::uint32_t firstRow, std::uint8_t* frameBuffer) {
  Nearest nearest = {};
  std::uint8_t* out = frameBuffer + firstRow * kScreenWidth + block * kBlockColumns;
  std::uint32_t row = firstRow;
  while (row <= kBottomRow) {
    TakeRow(row++, nearest);
    Bytes unpainted = Bytes{};
#pragma GCC unroll 4
    for (std::uint32_t k = 0; k < kBlockKeys; k += 2) {
      const Bytes colours = Colours(nearest[k], nearest[k + 1]);
      const Bytes keep = reinterpret_cast<Bytes>(colours == 255);
      std::uint8_t* at = out + 8 * k;
      Store(at, (colours & ~keep) | (Load<Bytes>(at) & keep));
      unpainted |= keep;
    }
    out += kScreenWidth;
    std::uint64_t halves[2];
    std::memcpy(halves, &unpainted, sizeof halves);
    if (block > 0 && (halves[0] | halves[1]) == 0) break;
  }
  while (row <= kBottomRow) {
    TakeRow(row++, nearest);
#pragma GCC unroll 4
    for (std::uint32_t k = 0; k < kBlockKeys; k += 2) {
      Store(out + 8 * k, Colours(nearest[k], nearest[k + 1]));
    }
    out += kScreenWidth;
  }
}

}  // namespace

void PaintFromLines(const DepthSamples& samples, std::uint8_t* frameBuffer) {
  const Layout& layout = LayoutTable();
  for (std::uint32_t block = 0; block < kBlocks; ++block) {
    MarkBlock(layout, samples, block);
    PaintBlock(block, samples.topRow, frameBuffer);
  }
}
