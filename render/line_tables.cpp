#include "render/line_tables.h"

#include <cstring>

#include "driver/globals.h"
#include "render/cpu_features.h"

namespace {

LineTables& tables = programState.render.lineTables;
bool& built = programState.render.lineTablesBuilt;

void Build(std::int16_t altitude) {
  tables.altitude = altitude;
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::int16_t groundRow = GroundRow(depth, altitude);
    tables.groundRow[depth] = groundRow;
    const std::uint16_t heightScale = HeightScale(depth);
    for (std::int32_t height = 0; height < 256; ++height) {
      const std::int16_t lineRow =
          LineRow(groundRow, heightScale, static_cast<std::uint8_t>(height));
      const bool inside = lineRow >= 0 && (depth > 0 || lineRow == kBottomRow);
      // A line on the bottom row opens no span below it, exactly as no line
      // at all; storing both alike lets the fill take row 199 with row 198.
      std::uint8_t& line = tables.line[depth][height];
      if (!inside) {
        line = kOffScreen;
      } else {
        line = lineRow == kBottomRow ? kNoLine : static_cast<std::uint8_t>(lineRow);
      }
    }
  }
}

// The lines of heights in 16-bit lanes. The product fits (at most 255 x 256)
// and the difference wraps as Low16 does.
using Words16 = std::uint16_t __attribute__((vector_size(16)));
using Signed16 = std::int16_t __attribute__((vector_size(16)));
using Words32 = std::uint16_t __attribute__((vector_size(32)));
using Signed32 = std::int16_t __attribute__((vector_size(32)));

// Always inlined, so the 32-byte vectors are never passed by the calling
// convention that the compiler warns of, which it does at the end of the file.
#pragma GCC diagnostic ignored "-Wpsabi"
static_assert(kOffScreen == 0xFF);
template <typename Words, typename Signed>
__attribute__((always_inline)) inline Words LineOf(Words h, std::int32_t depth,
                                                   std::uint16_t groundRow,
                                                   std::uint16_t heightScale) {
  const Signed lastRow = Signed{} + kBottomRow;
  const auto row = reinterpret_cast<Signed>(groundRow - ((h * heightScale) >> 8));
  const Signed onBottom = row >= lastRow;  // -1 in each lane that is
  if (depth == 0)
    return reinterpret_cast<Words>(onBottom ? Signed{} + kNoLine : Signed{} + kOffScreen);
  // The row itself, kNoLine (one past the bottom row) from the bottom row
  // down, and all ones above the screen, whose low byte is kOffScreen.
  const Signed line = (row < lastRow ? row : lastRow) - onBottom;
  return reinterpret_cast<Words>(line | (line >> 15));
}

// The lines of as many heights as `Words` has bytes, the even ones and the
// odd ones apart, so that no byte moves between lanes.
template <typename Words, typename Signed>
__attribute__((always_inline)) inline void LinesOf(const std::uint8_t* heights, std::int32_t depth,
                                                   std::uint16_t groundRow,
                                                   std::uint16_t heightScale, std::uint8_t* lines) {
  Words h;
  std::memcpy(&h, heights, sizeof h);
  const Words even = LineOf<Words, Signed>(h & 0xFFu, depth, groundRow, heightScale);
  const Words odd = LineOf<Words, Signed>(h >> 8, depth, groundRow, heightScale);
  const Words packed = (even & 0xFFu) | static_cast<Words>(odd << 8);
  std::memcpy(lines, &packed, sizeof packed);
}

#ifdef VORLUND_X86
// 32 at a time while they fit in `count` rounded up to 16, then 16.
__attribute__((target("avx2"))) void WideLines(const std::uint8_t* heights, std::uint32_t count,
                                               std::int32_t depth, std::uint16_t groundRow,
                                               std::uint16_t heightScale, std::uint8_t* lines) {
  std::uint32_t i = 0;
  for (; i + 16 < count; i += 32)
    LinesOf<Words32, Signed32>(heights + i, depth, groundRow, heightScale, lines + i);
  if (i < count) LinesOf<Words16, Signed16>(heights + i, depth, groundRow, heightScale, lines + i);
}
#endif

}  // namespace

void CellLines(const std::uint8_t* heights, std::uint32_t count, std::int32_t depth,
               const LineTables& tables, std::uint8_t* lines, bool wide) {
  const auto groundRow = static_cast<std::uint16_t>(tables.groundRow[depth]);
  const std::uint16_t heightScale = HeightScale(depth);
#ifdef VORLUND_X86
  if (wide) {
    WideLines(heights, count, depth, groundRow, heightScale, lines);
    return;
  }
#endif
  (void)wide;
  for (std::uint32_t i = 0; i < count; i += 16)
    LinesOf<Words16, Signed16>(heights + i, depth, groundRow, heightScale, lines + i);
}

const LineTables& LineTablesFor(std::int16_t altitude) {
  if (!built || tables.altitude != altitude) {
    Build(altitude);
    built = true;
  }
  return tables;
}
