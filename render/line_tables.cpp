#include "render/line_tables.h"

#include <cstring>

#include "driver/globals.h"

namespace {

LineTables& tables = programState.render.lineTables;
bool& built = programState.render.lineTablesBuilt;

void Build(std::int16_t altitude) {
  tables.altitude = altitude;
  for (std::int32_t depth = 0; depth < kDepthRows; ++depth) {
    const std::int16_t groundRow = GroundRow(depth, altitude);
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

}  // namespace

void CellLines(const std::uint8_t* heights, std::uint32_t count, std::int32_t depth,
               std::int16_t altitude, std::uint8_t* lines) {
  using Bytes = std::uint8_t __attribute__((vector_size(16)));
  using Words = std::uint16_t __attribute__((vector_size(16)));
  using Signed = std::int16_t __attribute__((vector_size(16)));
  // LineRow in 16-bit lanes: the product fits (at most 255 x 256), the
  // difference wraps as Low16 does, and the comparisons are signed.
  const Words ground = Words{} + static_cast<std::uint16_t>(GroundRow(depth, altitude));
  const Words scale = Words{} + HeightScale(depth);
  const Signed bottom = Signed{} + kBottomRow;
  const auto linesOf = [&](Words h) {
    const Signed row = reinterpret_cast<Signed>(ground - ((h * scale) >> 8));
    const Signed clipped = row > bottom ? bottom : row;
    Signed inside = clipped >= 0;
    if (depth == 0) inside &= clipped == bottom;
    const Signed onBottom = clipped == bottom;
    // kNoLine for the bottom row, kOffScreen outside, else the row itself.
    const Signed line = (onBottom & (Signed{} + kNoLine)) | (~onBottom & clipped);
    return (inside & line) | (~inside & (Signed{} + kOffScreen));
  };
  for (std::uint32_t i = 0; i < count; i += 16) {
    Bytes h;
    std::memcpy(&h, heights + i, sizeof h);
    const Words low = reinterpret_cast<Words>(__builtin_shufflevector(
        h, Bytes{}, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23));
    const Words high = reinterpret_cast<Words>(__builtin_shufflevector(
        h, Bytes{}, 8, 16, 9, 17, 10, 18, 11, 19, 12, 20, 13, 21, 14, 22, 15, 23));
    const Bytes packed = __builtin_shufflevector(reinterpret_cast<Bytes>(linesOf(low)),
                                                 reinterpret_cast<Bytes>(linesOf(high)), 0, 2, 4, 6,
                                                 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    std::memcpy(lines + i, &packed, sizeof packed);
  }
}

const LineTables& LineTablesFor(std::int16_t altitude) {
  if (!built || tables.altitude != altitude) {
    Build(altitude);
    built = true;
  }
  return tables;
}
