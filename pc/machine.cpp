#include "pc/machine.h"

#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "pc/vga_timing.h"

namespace pc {

Machine machine;

void Machine::AdvanceTo(std::uint64_t ns) {
  if (ns <= nowNs) return;
  // Report every retrace that starts in (nowNs, ns].
  for (std::uint64_t start = NextRetrace(nowNs); start <= ns; start = NextRetrace(start)) {
    nowNs = start;
    if (host != nullptr) host->Retrace(Shown());
  }
  nowNs = ns;
}

void Machine::IdleUntil(std::uint64_t ns) {
  if (host != nullptr) host->Idle(ns);
  AdvanceTo(ns);
}

std::uint8_t Machine::In(std::uint16_t port) {
  std::uint8_t value = 0xFF;  // an open bus reads as all ones
  switch (port) {
    case kInputStatus1Port:
      value = InputStatus1(nowNs);
      break;
    case kKeyboardDataPort:
      value = keyboard.latch;
      break;
    default:
      break;
  }
  Advance(kPortAccessNs);
  // A read that finds no retrace is the start of a wait for the next one; the
  // PC sleeps until then instead of spinning.
  if (port == kInputStatus1Port && (value & kStatusVerticalRetrace) == 0) {
    IdleUntil(NextRetrace(nowNs));
  }
  return value;
}

void Machine::Out(std::uint16_t port, std::uint8_t value) {
  if (portTrace != nullptr) portTrace->push_back({port, value});
  switch (port) {
    case kDacWriteIndexPort:
      dac.WriteIndex(value);
      break;
    case kDacDataPort: {
      const std::uint64_t before = dac.changes;
      dac.WriteData(value);
      if (dac.changes != before) PaletteChanged();
      break;
    }
    default:
      break;
  }
  Advance(kPortAccessNs);
}

void Machine::OutDacEntries(std::uint8_t first, const std::uint8_t* rgb, std::size_t count) {
  constexpr std::uint64_t kWritesPerEntry = 4;
  std::size_t done = 0;
  while (done < count) {
    const auto index = static_cast<std::uint8_t>((first + done) % 256u);
    const std::uint8_t* values = rgb + 3 * done;
    // Out moves the clock on after each write, telling the host of a retrace
    // that starts within it: the writes up to and including the one that
    // reaches the next retrace go before the host hears of it. Whole entries
    // up to there go straight into the DAC and the clock moves on once; an
    // entry that a retrace starts within goes write by write.
    std::size_t whole = 0;
    if (portTrace == nullptr) {
      const std::uint64_t retrace = NextRetrace(nowNs);
      const std::uint64_t untilRetrace =
          std::max<std::uint64_t>(1, (retrace - nowNs + kPortAccessNs - 1) / kPortAccessNs);
      whole = static_cast<std::size_t>(
          std::min<std::uint64_t>(count - done, untilRetrace / kWritesPerEntry));
    }
    if (whole == 0) {
      Out(kDacWriteIndexPort, index);
      for (std::size_t c = 0; c < 3; ++c) Out(kDacDataPort, values[c]);
      ++done;
      continue;
    }
    const std::uint64_t startNs = nowNs;
    const std::uint64_t changed = dac.WriteEntries(index, values, whole);
    if (changed != 0) PaletteChanged(changed);
    AdvanceTo(startNs + static_cast<std::uint64_t>(whole) * kWritesPerEntry * kPortAccessNs);
    done += whole;
  }
}

void Machine::MoveToVideoMemory(std::uint32_t offset, const std::uint8_t* source,
                                std::uint32_t dwords) {
  // The window is 64 KiB; the offset wraps within the segment as a real-mode
  // string move would.
  for (std::uint32_t i = 0; pixelsRead && i < dwords * 4u;) {
    const std::uint32_t at = (offset + i) % kVideoWindowBytes;
    const std::uint32_t run = std::min(dwords * 4u - i, kVideoWindowBytes - at);
    std::memcpy(video.memory.data() + at, source + i, run);
    i += run;
  }
  PixelsChanged();
  Advance(static_cast<std::uint64_t>(dwords) * kVideoWriteNsPerDword);
  if (host != nullptr) host->VideoBlockWritten(Shown());
}

void Machine::Interrupt(std::uint8_t vector, Registers& regs) {
  switch (vector) {
    case 0x10:
      VideoService(regs);
      break;
    case 0x16:
      KeyboardService(regs);
      break;
    case 0x21:
      DosService(regs);
      break;
    default:
      break;
  }
}

void Machine::VideoService(Registers& regs) {
  const auto ah = static_cast<std::uint8_t>(regs.ax >> 8);
  if (ah != 0x00) return;
  const std::uint64_t pixelsBefore = video.changes;
  const std::uint64_t paletteBefore = dac.changes;
  video.SetMode(static_cast<std::uint8_t>(regs.ax & 0xFFu), dac);
  if (video.changes != pixelsBefore) PixelsChanged();
  if (dac.changes != paletteBefore) PaletteChanged();
  screen_.mode = video.mode;
  Advance(kModeSetNs);
  if (host != nullptr) host->ModeSet(Shown());
}

void Machine::KeyboardService(Registers& regs) {
  const auto ah = static_cast<std::uint8_t>(regs.ax >> 8);
  if (ah == 0x00) {
    // Read keystroke: wait while the ring is empty, then remove the oldest.
    // The host hears of the wait and may type; else the PC idles until the
    // next retrace (keys of a real-time host arrive meanwhile) and looks again.
    while (keyboard.Empty()) {
      if (host != nullptr) host->WaitingForKeystroke();
      if (keyboard.Empty()) IdleUntil(NextRetrace(nowNs));
    }
    regs.ax = *keyboard.Take();
  } else if (ah == 0x01) {
    // Keystroke status: peek without removing.
    regs.carry = keyboard.Empty();
    regs.ax = keyboard.Empty() ? 0 : keyboard.ring[keyboard.head];
  }
}

bool Machine::CheckBreak() {
  if (!keyboard.breakRaised) return false;
  keyboard.breakRaised = false;
  if (breakHandler != nullptr) {
    breakHandler();
  } else if (host != nullptr) {
    Shown();
    host->PowerOff(kBreakExitCode);
  }
  return true;
}

void Machine::DosConsoleOut(std::uint8_t character) {
  video.text.Write(&character, 1);  // the console is the screen
  if (host == nullptr) return;
  if (host->WriteStandardOutput(&character, 1) != 0) standardOutputFailed = true;
  // Once standard output has failed, the console also shows on standard error,
  // so that a report still reaches the user.
  if (standardOutputFailed) host->WriteStandardError(&character, 1);
}

void Machine::DosService(Registers& regs) {
  const auto ah = static_cast<std::uint8_t>(regs.ax >> 8);
  switch (ah) {
    case 0x06:  // direct console output of DL; no break check
      if ((regs.dx & 0xFFu) != 0xFFu) DosConsoleOut(static_cast<std::uint8_t>(regs.dx & 0xFFu));
      break;
    case 0x40: {  // write CX bytes from DS:DX to handle BX
      CheckBreak();
      if (regs.bx != 1 && regs.bx != 2) {
        regs.carry = true;
        regs.ax = kDosInvalidHandle;
        break;
      }
      const auto* bytes = static_cast<const std::uint8_t*>(regs.data);
      int error = 0;
      if (regs.bx == 1) {
        error = host != nullptr ? host->WriteStandardOutput(bytes, regs.cx) : 0;
        if (error != 0) standardOutputFailed = true;
      } else if (host != nullptr) {
        host->WriteStandardError(bytes, regs.cx);
      }
      // Standard output and standard error are the console: what was written
      // shows on the text page too.
      if (error == 0) video.text.Write(bytes, regs.cx);
      regs.carry = error != 0;
      regs.ax = error != 0 ? DosWriteErrorCode(error) : regs.cx;
      break;
    }
    case 0x4C:  // end the process with AL as exit code
      // The screen as it stands goes with the end: a host may show the text
      // page (its cursor and version) once the program is gone.
      Shown();
      if (host != nullptr) host->PowerOff(regs.ax & 0xFF);
      break;
    default:
      break;
  }
}

void Boot(Host& host, const BootConfig& config) {
  machine.nowNs = 0;
  machine.video = Video{};
  machine.dac = Dac{};
  machine.dac.Load(DefaultPalette());
  machine.keyboard = Keyboard{};
  machine.memory.Reset(config.freeMemory);
  machine.host = &host;
  machine.breakHandler = nullptr;
  machine.standardOutputFailed = false;
  machine.portTrace = nullptr;
  machine.pixelsRead = host.ReadsPixels();
  // The screen follows the machine; its versions only grow, so a host that
  // kept one from before the boot still sees the change.
  machine.screen_.mode = machine.video.mode;
  machine.PixelsChanged();
  machine.PaletteChanged();
  host.Attached(machine.keyboardPort_, machine.Shown());
}

std::uint8_t In(std::uint16_t port) {
  return machine.In(port);
}
void Out(std::uint16_t port, std::uint8_t value) {
  machine.Out(port, value);
}
void OutDacEntries(std::uint8_t first, const std::uint8_t* rgb, std::size_t count) {
  machine.OutDacEntries(first, rgb, count);
}
void Interrupt(std::uint8_t vector, Registers& regs) {
  machine.Interrupt(vector, regs);
}
void MoveToVideoMemory(std::uint32_t offset, const std::uint8_t* source, std::uint32_t dwords) {
  machine.MoveToVideoMemory(offset, source, dwords);
}
std::uint8_t* HeapAllocate(std::uint32_t bytes) {
  return machine.memory.Allocate(bytes);
}
void SetBreakHandler(InterruptHandler handler) {
  machine.breakHandler = handler;
}

}  // namespace pc
