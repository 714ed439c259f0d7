// SetPaletteRamp with any arguments: r1 g1 b1 r2 g2 b2 first last, one byte
// each (missing bytes are 0). Only DAC entries first..last are written, in
// order, each as an index write and three components, the ramp starts at the
// start colour, and every component the DAC keeps is within 0-63.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "pc/machine.h"
#include "vga/palette.h"

namespace {

class QuietHost : public pc::Host {
 public:
  void Idle(std::uint64_t) override {}
  void WaitingForKeystroke() override { std::abort(); }
  int WriteStandardOutput(const std::uint8_t*, std::size_t) override { return 0; }
  void WriteStandardError(const std::uint8_t*, std::size_t) override {}
  [[noreturn]] void PowerOff(int) override { std::abort(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::uint8_t a[8] = {};
  for (std::size_t i = 0; i < 8 && i < size; ++i) a[i] = data[i];
  const unsigned first = a[6];
  const unsigned last = a[7];

  static QuietHost host;
  pc::Boot(host, pc::BootConfig{});
  // Entries the ramp must leave alone keep a pattern of their own.
  for (unsigned i = 0; i < 256; ++i) {
    pc::machine.dac.entries[i] = {static_cast<std::uint8_t>(i & 63u),
                                  static_cast<std::uint8_t>((i * 7u) & 63u),
                                  static_cast<std::uint8_t>((i * 13u) & 63u)};
  }
  const auto before = pc::machine.dac.entries;
  std::vector<pc::PortWrite> trace;
  pc::machine.portTrace = &trace;

  SetPaletteRamp(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
  pc::machine.portTrace = nullptr;

  const auto& after = pc::machine.dac.entries;
  if (first > last) {
    FUZZ_CHECK(trace.empty());
    FUZZ_CHECK(after == before);
    return 0;
  }
  FUZZ_CHECK(trace.size() == (last - first + 1) * 4);
  for (unsigned k = 0; k <= last - first; ++k) {
    const pc::PortWrite* w = &trace[k * 4];
    FUZZ_CHECK(w[0].port == pc::kDacWriteIndexPort && w[0].value == first + k);
    for (unsigned c = 0; c < 3; ++c) {
      FUZZ_CHECK(w[1 + c].port == pc::kDacDataPort);
      FUZZ_CHECK(after[first + k][c] == (w[1 + c].value & 0x3Fu));
    }
  }
  for (unsigned i = 0; i < 256; ++i) {
    for (unsigned c = 0; c < 3; ++c) FUZZ_CHECK(after[i][c] <= 63);
    if (i < first || i > last) FUZZ_CHECK(after[i] == before[i]);
  }
  for (unsigned c = 0; c < 3; ++c) FUZZ_CHECK(after[first][c] == (a[c] & 0x3Fu));
  return 0;
}
