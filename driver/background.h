#pragma once

#include <cstdint>

// Fills the Background: the title logo in rows 0-43, colour 0 below.
void BuildBackground();
// The same into the caller's 64,000-byte buffer.
void BuildBackgroundInto(std::uint8_t* background);
