#include "render/visible_lines.h"

#include <algorithm>

#include "driver/globals.h"
#include "render/cpu_features.h"

// With AVX2, on x86.
#ifdef VORLUND_X86
#include <immintrin.h>

#include "render/column_cells.h"
#define VORLUND_VISIBLE_LINES 1
#endif

#ifdef VORLUND_VISIBLE_LINES
namespace {

constexpr std::uint32_t kBlocks = kScreenWidth / kVisibleBlockColumns;
static_assert(kVisibleGridRows >= kNoLine + 31, "a 32-row update from row 199 fits");

// A block is one of the table's (column_cells.h).
static_assert(kVisibleBlockColumns == kScreenWidth / kColumnBlocks);

// The block's grid: for each row and column, the colour plus 1 of the span
// that a visible line opens there, or 0 (RenderState::visibleGrid).
auto& grid = programState.render.visibleGrid;

using V = __m256i;

// The smallest byte of `v`: the smaller of each pair of bytes, as 16-bit
// lanes, and the smallest lane of those.
__attribute__((target("avx2"))) inline std::uint32_t Smallest(V v) {
  const __m128i m = _mm_min_epu8(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
  const __m128i pairs = _mm_min_epu16(_mm_srli_epi16(m, 8), _mm_and_si128(m, _mm_set1_epi16(0xFF)));
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_minpos_epu16(pairs))) & 0xFFu;
}

// The visible lines of a block's depths 1-50.
struct BlockLines {
  // Each depth's lines in the block's columns, 255 where hidden, and the
  // colours plus 1 of the spans they open, 0 where hidden.
  alignas(32) std::uint8_t line[kDepthRows][32];
  alignas(32) std::uint8_t colour[kDepthRows][32];
  // The lines again, inverted, and 255 where hidden. Depth 0's rows of
  // these and of `line` stand for no depth: all 255.
  alignas(32) std::uint8_t invertedLine[kDepthRows][32];
  // The highest and lowest visible line of each depth, in the order of
  // kDepthOrder (by slot), 255 and 0 where none is.
  alignas(32) std::uint8_t highest[64];
  alignas(32) std::uint8_t lowest[64];
};

// Depths 1-50 in the order that their lines go into the grid: nearby depths
// share rows, so they are kept apart to let each row's update finish before
// the next.
struct DepthOrder {
  std::uint8_t depth[64];  // by slot
  std::uint8_t slot[kDepthRows];
};
constexpr DepthOrder kDepthOrder = [] {
  DepthOrder order{};
  std::uint32_t n = 0;
  for (std::uint32_t phase = 0; phase < 5; ++phase) {
    for (std::uint32_t depth = 1 + phase; depth < kDepthRows; depth += 5) {
      order.depth[n] = static_cast<std::uint8_t>(depth);
      order.slot[depth] = static_cast<std::uint8_t>(n++);
    }
  }
  return order;
}();

// The smallest byte of each of 32 rows, taken together: each step below
// halves the number of vectors and of the bytes that stand for each row.
// The 16 bytes of a row in each 128-bit lane, rows k and k + 16 in one
// vector.
__attribute__((target("avx2"), always_inline)) inline V HalveRows(const std::uint8_t* row,
                                                                  const std::uint8_t* other) {
  const V first = _mm256_load_si256(reinterpret_cast<const V*>(row));
  const V second = _mm256_load_si256(reinterpret_cast<const V*>(other));
  return _mm256_min_epu8(_mm256_permute2x128_si256(first, second, 0x20),
                         _mm256_permute2x128_si256(first, second, 0x31));
}

// 8 bytes a row, two rows a lane.
__attribute__((target("avx2"), always_inline)) inline V HalveQuads(V a, V b) {
  return _mm256_min_epu8(_mm256_unpacklo_epi64(a, b), _mm256_unpackhi_epi64(a, b));
}

// 4 bytes a row, four rows a lane.
__attribute__((target("avx2"), always_inline)) inline V HalvePairs(V a, V b) {
  const __m256 x = _mm256_castsi256_ps(a);
  const __m256 y = _mm256_castsi256_ps(b);
  return _mm256_min_epu8(_mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(2, 0, 2, 0))),
                         _mm256_castps_si256(_mm256_shuffle_ps(x, y, _MM_SHUFFLE(3, 1, 3, 1))));
}

// 2 bytes a row, then 1: the smaller of each pair of 16-bit lanes (or of
// bytes) in the low one, the high one cleared, and the two packed.
__attribute__((target("avx2"), always_inline)) inline V HalveWords(V a, V b) {
  return _mm256_packus_epi32(_mm256_min_epu8(a, _mm256_srli_epi32(a, 16)),
                             _mm256_min_epu8(b, _mm256_srli_epi32(b, 16)));
}
__attribute__((target("avx2"), always_inline)) inline V HalveBytes(V a, V b) {
  return _mm256_packus_epi16(_mm256_min_epu8(a, _mm256_srli_epi16(a, 8)),
                             _mm256_min_epu8(b, _mm256_srli_epi16(b, 8)));
}

// The smallest byte of the row of each of the slots from kFirst to kFirst +
// 31, in that order (rows[0] for slots past the last depth). Row k lands in
// byte k / 2 + 16 (k % 2) of the steps above, so rows k and k + 16 are taken
// together first; the steps go depth first, so that few vectors are live.
template <std::uint32_t kFirst, std::uint32_t kRows>
__attribute__((target("avx2"), always_inline)) inline V SmallestOfRows(
    const std::uint8_t (*rows)[32]) {
  const auto depthOf = [](std::uint32_t k) { return kDepthOrder.depth[kFirst + k]; };
  if constexpr (kRows == 2) {
    return HalveRows(rows[depthOf(0)], rows[depthOf(16)]);
  } else {
    constexpr std::uint32_t kHalf = kRows / 2;
    const V a = SmallestOfRows<kFirst, kHalf>(rows);
    const V b = SmallestOfRows<kFirst + kHalf / 2, kHalf>(rows);
    if constexpr (kRows == 4) return HalveQuads(a, b);
    if constexpr (kRows == 8) return HalvePairs(a, b);
    if constexpr (kRows == 16) return HalveWords(a, b);
    if constexpr (kRows == 32) return HalveBytes(a, b);
  }
}

// A value of a depth's cells (a line, a height) in each of a block's columns.
__attribute__((target("avx2"))) inline V InColumns(const std::uint8_t* cells, std::int32_t depth,
                                                   std::uint32_t block) {
  const auto* cellsHere =
      reinterpret_cast<const __m128i*>(cells + kColumnCells.firstCell[depth][block]);
  return _mm256_shuffle_epi8(
      _mm256_broadcastsi128_si256(_mm_loadu_si128(cellsHere)),
      _mm256_load_si256(reinterpret_cast<const V*>(kColumnCells.lanes[depth][block])));
}

// Finds the visible lines of a block, near to far, and returns the highest.
__attribute__((target("avx2"))) std::uint32_t FindVisible(const DepthSamples& samples,
                                                          std::uint32_t block, BlockLines& out) {
  const V noLine = _mm256_set1_epi8(static_cast<char>(kNoLine));
  // The highest line so far in each column. Column 0 is never painted: it
  // starts at row 0, which no line lies above.
  const V firstColumn = _mm256_setr_epi8(-1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                         0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  V nearest = block == 0 ? _mm256_andnot_si256(firstColumn, noLine) : noLine;
  const V one = _mm256_set1_epi8(1);
  const V low6 = _mm256_set1_epi8(0x3F);
  const V allOnes = _mm256_set1_epi8(-1);
  _mm256_store_si256(reinterpret_cast<V*>(out.line[0]), allOnes);
  _mm256_store_si256(reinterpret_cast<V*>(out.invertedLine[0]), allOnes);
  for (std::int32_t depth = 1; depth < kDepthRows; ++depth) {
    const V columnLines = InColumns(samples.cellLine[depth], depth, block);
    // A line is visible where it lies above every nearer depth's.
    const V higher = _mm256_min_epu8(columnLines, nearest);
    const V hidden = _mm256_cmpeq_epi8(higher, nearest);
    nearest = higher;
    const V line = _mm256_or_si256(columnLines, hidden);
    // The colour of the span that a line opens is the nearer depth's.
    const V nearerHeights = InColumns(samples.heights[depth - 1], depth - 1, block);
    const V colour = _mm256_andnot_si256(
        hidden, _mm256_add_epi8(_mm256_and_si256(_mm256_srli_epi16(nearerHeights, 2), low6), one));
    _mm256_store_si256(reinterpret_cast<V*>(out.line[depth]), line);
    _mm256_store_si256(reinterpret_cast<V*>(out.colour[depth]), colour);
    _mm256_store_si256(reinterpret_cast<V*>(out.invertedLine[depth]),
                       _mm256_xor_si256(_mm256_andnot_si256(hidden, columnLines), allOnes));
  }
  const auto at = [](std::uint8_t* bytes) { return reinterpret_cast<V*>(bytes); };
  _mm256_store_si256(at(out.highest), SmallestOfRows<0, 32>(out.line));
  _mm256_store_si256(at(out.highest + 32), SmallestOfRows<32, 32>(out.line));
  _mm256_store_si256(at(out.lowest),
                     _mm256_xor_si256(SmallestOfRows<0, 32>(out.invertedLine), allOnes));
  _mm256_store_si256(at(out.lowest + 32),
                     _mm256_xor_si256(SmallestOfRows<32, 32>(out.invertedLine), allOnes));
  if (block == 0) nearest = _mm256_or_si256(nearest, firstColumn);
  return Smallest(nearest);
}

// Or-s into the grid row at `at` the colours of the lines that lie on it,
// those whose `line` equals `row` in every byte. A column has at most one
// visible line in a row.
__attribute__((target("avx2"), always_inline)) inline void MarkRow(V* at, V line, V row, V colour) {
  const V here = _mm256_cmpeq_epi8(line, row);
  _mm256_store_si256(at, _mm256_or_si256(_mm256_load_si256(at), _mm256_and_si256(here, colour)));
}

// Puts the visible lines of the depth in `slot` into the grid, in the kRows
// rows from its highest one.
template <std::uint32_t kRows>
__attribute__((target("avx2"), always_inline)) inline void MarkRows(const BlockLines& lines,
                                                                    std::uint32_t slot) {
  const std::uint32_t depth = kDepthOrder.depth[slot];
  const V line = _mm256_load_si256(reinterpret_cast<const V*>(lines.line[depth]));
  const V colour = _mm256_load_si256(reinterpret_cast<const V*>(lines.colour[depth]));
  const std::uint32_t row = lines.highest[slot];
  // One address for the run, and the lines counted from its first row, so
  // that each row's are found against a constant.
  V* const at = reinterpret_cast<V*>(grid[row]);
  const V fromRow = _mm256_sub_epi8(line, _mm256_set1_epi8(static_cast<char>(row)));
#pragma GCC unroll 32
  for (std::uint32_t k = 0; k < kRows; ++k) {
    MarkRow(at + k, fromRow, _mm256_set1_epi8(static_cast<char>(k)), colour);
  }
}

// The top bits of the 64 bytes of `low` and `high`.
__attribute__((target("avx2"))) inline std::uint64_t TopBits(V low, V high) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// Puts the block's visible lines into the grid: the depths by how many rows
// their lines span (up to 4, 8, 16, 32, more), each in the order of its
// slots.
__attribute__((target("avx2"))) void MarkVisible(const BlockLines& lines) {
  std::uint64_t classes[5];
  {
    V highest[2];
    V span[2];
    for (std::uint32_t h = 0; h < 2; ++h) {
      highest[h] = _mm256_load_si256(reinterpret_cast<const V*>(lines.highest + 32 * h));
      span[h] = _mm256_sub_epi8(
          _mm256_load_si256(reinterpret_cast<const V*>(lines.lowest + 32 * h)), highest[h]);
    }
    const V none = _mm256_set1_epi8(-1);
    std::uint64_t below =
        TopBits(_mm256_cmpeq_epi8(highest[0], none), _mm256_cmpeq_epi8(highest[1], none));
    constexpr std::uint8_t kLast[4] = {3, 7, 15, 31};
    for (std::uint32_t c = 0; c < 4; ++c) {
      const V last = _mm256_set1_epi8(static_cast<char>(kLast[c]));
      const V zero = _mm256_setzero_si256();
      const std::uint64_t within =
          TopBits(_mm256_cmpeq_epi8(_mm256_subs_epu8(span[0], last), zero),
                  _mm256_cmpeq_epi8(_mm256_subs_epu8(span[1], last), zero));
      classes[c] = within & ~below;
      below |= within;
    }
    classes[4] = ~below;
  }
  for (std::uint64_t m = classes[0]; m != 0; m &= m - 1)
    MarkRows<4>(lines, static_cast<std::uint32_t>(__builtin_ctzll(m)));
  for (std::uint64_t m = classes[1]; m != 0; m &= m - 1)
    MarkRows<8>(lines, static_cast<std::uint32_t>(__builtin_ctzll(m)));
  for (std::uint64_t m = classes[2]; m != 0; m &= m - 1)
    MarkRows<16>(lines, static_cast<std::uint32_t>(__builtin_ctzll(m)));
  for (std::uint64_t m = classes[3]; m != 0; m &= m - 1)
    MarkRows<32>(lines, static_cast<std::uint32_t>(__builtin_ctzll(m)));
  for (std::uint64_t m = classes[4]; m != 0; m &= m - 1) {
    const auto slot = static_cast<std::uint32_t>(__builtin_ctzll(m));
    const std::uint32_t depth = kDepthOrder.depth[slot];
    const V line = _mm256_load_si256(reinterpret_cast<const V*>(lines.line[depth]));
    const V colour = _mm256_load_si256(reinterpret_cast<const V*>(lines.colour[depth]));
    V* at = reinterpret_cast<V*>(grid[lines.highest[slot]]);
    for (std::uint32_t row = lines.highest[slot]; row <= lines.lowest[slot]; ++row, ++at) {
      MarkRow(at, line, _mm256_set1_epi8(static_cast<char>(row)), colour);
    }
  }
}

// The colours carried down to grid row `row`: its marks, or above them the
// colours carried to the row before; the row is cleared.
__attribute__((target("avx2"), always_inline)) inline V CarryDown(std::uint32_t row, V colours) {
  auto* at = reinterpret_cast<V*>(grid[row]);
  const V marks = _mm256_load_si256(at);
  _mm256_store_si256(at, _mm256_setzero_si256());
  return _mm256_blendv_epi8(marks, colours, _mm256_cmpeq_epi8(marks, _mm256_setzero_si256()));
}

// Paints the block's rows from `top` down, each column with the colour of
// the last line met in it or, where none is yet, the background's pixel, and
// clears the grid; the rows from `changedFrom` to `top` get the background's.
__attribute__((target("avx2"))) void PaintRows(std::uint32_t block, std::uint32_t top,
                                               std::uint32_t changedFrom, std::uint8_t* frameBuffer,
                                               Backdrop background) {
  const std::uint32_t offset = block * kVisibleBlockColumns;
  const auto in = [&](std::uint32_t row) {
    return reinterpret_cast<const V*>(background.pixels + row * kScreenWidth + offset);
  };
  const auto out = [&](std::uint32_t row) {
    return reinterpret_cast<V*>(frameBuffer + row * kScreenWidth + offset);
  };
  const std::uint32_t clearFrom = std::min(background.clearFrom, kScreenRows);
  const V zero = _mm256_setzero_si256();
  std::uint32_t row = changedFrom;
  for (; row < std::min(top, clearFrom); ++row)
    _mm256_storeu_si256(out(row), _mm256_loadu_si256(in(row)));
  for (; row < top; ++row) _mm256_storeu_si256(out(row), zero);
  // Colours are held plus 1, so 0 where no line is yet.
  const V one = _mm256_set1_epi8(1);
  V colours = zero;
  for (row = top; row < clearFrom; ++row) {
    colours = CarryDown(row, colours);
    _mm256_storeu_si256(
        out(row), _mm256_blendv_epi8(_mm256_sub_epi8(colours, one), _mm256_loadu_si256(in(row)),
                                     _mm256_cmpeq_epi8(colours, zero)));
  }
#pragma GCC unroll 4
  for (row = std::max(top, clearFrom); row < kScreenRows; ++row) {
    colours = CarryDown(row, colours);
    _mm256_storeu_si256(out(row), _mm256_subs_epu8(colours, one));
  }
}

void PaintBlock(const DepthSamples& samples, std::uint32_t block, std::uint32_t changedFrom,
                std::uint8_t* frameBuffer, Backdrop background) {
  BlockLines lines;
  const std::uint32_t top = FindVisible(samples, block, lines);
  MarkVisible(lines);
  PaintRows(block, top, changedFrom, frameBuffer, background);
}

bool useVisibleLines = HasAvx2();

}  // namespace

bool VisibleLinesUsed() {
  return useVisibleLines;
}

void UseVisibleLines(bool use) {
  useVisibleLines = use && HasAvx2();
}

void PaintVisibleLines(const DepthSamples& samples, std::uint8_t* frameBuffer, Backdrop background,
                       std::uint32_t changedFrom) {
  for (std::uint32_t block = 0; block < kBlocks; ++block)
    PaintBlock(samples, block, changedFrom, frameBuffer, background);
}

#else

bool VisibleLinesUsed() {
  return false;
}
void UseVisibleLines(bool) {}
void PaintVisibleLines(const DepthSamples&, std::uint8_t*, Backdrop, std::uint32_t) {}

#endif
