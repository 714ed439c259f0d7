// Screen and keyboard services of the VGA support module: mode switches, the
// retrace wait, whole-screen buffer moves and the keystroke wait. Each is a
// small stateless service over one BIOS call, one VGA register or one block
// move of a 64,000-byte ScreenBuffer (320 x 200, row-major, one palette index
// per pixel).
#pragma once

#include <cstdint>

inline constexpr std::uint32_t kScreenBufferBytes = 64'000;
inline constexpr std::uint32_t kScreenBufferRowBytes = 320;

void SetGraphicsMode();
void SetTextMode();
void WaitRetrace();
void ClearBuffer(std::uint8_t* buffer);
// Source first, destination second.
void CopyBuffer(const std::uint8_t* source, std::uint8_t* destination);
void ShowBuffer(const std::uint8_t* buffer);
std::uint8_t WaitKeystroke();
