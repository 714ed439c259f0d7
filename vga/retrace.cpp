#include "pc/machine.h"
#include "vga/display.h"

// Returns as soon as one read of input status register 1 shows bit 3 set. A
// call made during a retrace returns after its first read; it does not wait
// for the retrace in progress to end first.
void WaitRetrace() {
  while ((pc::In(0x3DA) & 0x08u) == 0) {
  }
}
