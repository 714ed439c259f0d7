#include "pc/machine.h"
#include "vga/display.h"

// Interrupt 16h function 00h: waits inside the BIOS until a keystroke is there
// and removes the oldest. The character code is returned, the scan code not.
std::uint8_t WaitKeystroke() {
  pc::Registers regs;
  regs.ax = 0x0000;
  pc::Interrupt(0x16, regs);
  return static_cast<std::uint8_t>(regs.ax & 0xFFu);
}
