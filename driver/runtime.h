// The small run-time support a compiled DOS program carries: the runtime-error
// report, checked text output on standard output, the Ctrl-Break answer and
// the end of the process.
#pragma once

#include <cstdint>
#include <string_view>

// Code locations given in runtime-error reports, one per failing point.
struct CodeLocation {
  std::uint16_t segment;
  std::uint16_t offset;
};
inline constexpr CodeLocation kHeightMapRequest = {0x0000, 0x0043};
inline constexpr CodeLocation kFrameBufferRequest = {0x0000, 0x0058};
inline constexpr CodeLocation kBackgroundRequest = {0x0000, 0x006D};
inline constexpr CodeLocation kCreditWrite = {0x0000, 0x01C6};

inline constexpr std::uint8_t kOutOfMemory = 203;

// Installs the program's own Ctrl-Break answer: end at once with code 255.
void InstallRuntimeHandlers();
// "Runtime error NNN at SSSS:OOOO." and CR LF, one character at a time through
// DOS direct console output, then the end of the process with `code`.
[[noreturn]] void RunError(std::uint8_t code, CodeLocation where);
// Writes `line` and CR LF to standard output as one buffered write; returns 0
// or the DOS error code of the failed write.
std::uint8_t WriteLine(std::string_view line);
[[noreturn]] void Halt(std::uint8_t exitCode);
// A 64,001-byte block, or the out-of-memory report.
std::uint8_t* GetBlock(CodeLocation where);
