#pragma once

#include <cstdint>

// Fills the Background: the title logo in rows 0-43, colour 0 below.
void BuildBackground();
// The same into the caller's 64,000-byte buffer.
void BuildBackgroundInto(std::uint8_t* background);
// Puts the Background back into `buffer` from byte `first` on, where the bytes
// before it hold the Background's already: copied while within the logo,
// cleared below it, where the Background is colour 0 throughout.
void RestoreBackgroundFrom(std::uint8_t* buffer, std::uint32_t first);
