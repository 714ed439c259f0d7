#include "pc/machine.h"
#include "vga/display.h"

namespace {

void SetVideoMode(std::uint16_t ax) {
  pc::Registers regs;
  regs.ax = ax;  // AH = 00h set video mode, AL = the mode
  pc::Interrupt(0x10, regs);
}

}  // namespace

void SetGraphicsMode() {
  SetVideoMode(0x0013);
}

void SetTextMode() {
  SetVideoMode(0x0003);
}
