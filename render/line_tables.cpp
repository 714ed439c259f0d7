#include "render/line_tables.h"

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

const LineTables& LineTablesFor(std::int16_t altitude) {
  if (!built || tables.altitude != altitude) {
    Build(altitude);
    built = true;
  }
  return tables;
}
