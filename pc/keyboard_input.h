// How keys reach the PC from outside: the host is handed this when it boots
// the PC, and never touches the keyboard controller or the BIOS ring itself.
#pragma once

#include <cstdint>
#include <vector>

namespace pc {

class KeyboardInput {
 public:
  virtual ~KeyboardInput() = default;
  // The controller delivers one byte (a set-1 make or break code, or E0h);
  // the BIOS keyboard handler runs on it.
  virtual void Deliver(std::uint8_t byte) = 0;
  // Port 60h reads `byte` without the BIOS handler seeing it (scripted raw bytes).
  virtual void SetLatch(std::uint8_t byte) = 0;
  // What port 60h reads now.
  virtual std::uint8_t Latch() const = 0;
  // The keystrokes waiting in the BIOS ring, oldest first.
  virtual std::vector<std::uint16_t> PendingKeystrokes() const = 0;
};

}  // namespace pc
