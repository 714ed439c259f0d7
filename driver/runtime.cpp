/*
 * Wraps the DOS calls that write text and end the process, and the checked heap request. Failures
 * here go one way: GetBlock reports through RunError, which prints and then calls Halt, so a
 * failed request never returns. WriteLine instead hands its error code back to the caller.
 */
#include "driver/runtime.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "driver/globals.h"
#include "pc/machine.h"

namespace {

void DirectConsoleOut(char c) {
  pc::Registers regs;
  regs.ax = 0x0600;
  regs.dx = static_cast<std::uint8_t>(c);
  pc::Interrupt(0x21, regs);
}

void BreakAnswer() {
  Halt(255);
}

}  // namespace

void InstallRuntimeHandlers() {
  pc::SetBreakHandler(BreakAnswer);
}

void Halt(std::uint8_t exitCode) {
  pc::Registers regs;
  // AH is the function, AL the exit code: Halt(255) sends 4CFFh.
  regs.ax = static_cast<std::uint16_t>(0x4C00u | exitCode);
  pc::Interrupt(0x21, regs);
  // DOS does not come back from function 4Ch.
  std::abort();
}

void RunError(std::uint8_t code, CodeLocation where) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // The report is always 33 characters, so it fits in 40.
  std::array<char, 40> text{};
  std::size_t n = 0;
  for (const char c : std::string_view("Runtime error ")) text[n++] = c;
  // Always three digits: 7 prints as 007, 203 as 203.
  text[n++] = static_cast<char>('0' + code / 100);
  text[n++] = static_cast<char>('0' + code / 10 % 10);
  text[n++] = static_cast<char>('0' + code % 10);
  for (const char c : std::string_view(" at ")) text[n++] = c;
  for (int shift = 12; shift >= 0; shift -= 4) text[n++] = kHex[(where.segment >> shift) & 0xF];
  text[n++] = ':';
  for (int shift = 12; shift >= 0; shift -= 4) text[n++] = kHex[(where.offset >> shift) & 0xF];
  text[n++] = '.';
  text[n++] = '\r';
  text[n++] = '\n';
  for (std::size_t i = 0; i < n; ++i) DirectConsoleOut(text[i]);
  Halt(code);
}

std::uint8_t WriteLine(std::string_view line) {
  // The text buffer is passed to DOS at the line end, in one write to handle 1.
  std::array<std::uint8_t, 128> buffer{};
  // Longer lines are cut to 126 characters, leaving room for CR and LF.
  const std::size_t n = std::min(line.size(), buffer.size() - 2);
  std::memcpy(buffer.data(), line.data(), n);
  buffer[n] = '\r';
  buffer[n + 1] = '\n';
  pc::Registers regs;
  regs.ax = 0x4000;
  regs.bx = 1;
  regs.cx = static_cast<std::uint16_t>(n + 2);
  regs.data = buffer.data();
  pc::Interrupt(0x21, regs);
  // DOS sets carry on failure, with the error code in AX.
  return regs.carry ? static_cast<std::uint8_t>(regs.ax & 0xFFu) : 0;
}

std::uint8_t* GetBlock(CodeLocation where) {
  std::uint8_t* block = pc::HeapAllocate(kBlockBytes);
  if (block == nullptr) RunError(kOutOfMemory, where);
  return block;
}
