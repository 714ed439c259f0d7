// The landscape renderer in its straightforward form: depth rows far to near
// as the outer loop, screen columns as the inner one, and every span written
// pixel by pixel down its column. It is the baseline of the renderer
// benchmark and the oracle of the differential test; the program never uses
// it. It takes its two buffers as arguments so that it can run beside the
// program's renderer on the same inputs.
#pragma once

#include <cstdint>

void RenderLandscapeReference(const std::uint8_t* heightMap, std::uint8_t* frameBuffer,
                              std::int16_t cameraX, std::int16_t cameraY, std::int16_t altitude);
