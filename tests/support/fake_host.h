// A host for tests: records what the PC tells it, never sleeps, and turns the
// end of the process into an exception.
#pragma once

#include <cerrno>
#include <string>
#include <vector>

#include "pc/machine.h"

// FakeHost throws this from PowerOff, so it unwinds through the running program and the test must
// catch it. A code of -1 also marks a wait for a key that nobody will press.
struct PoweredOff {
  int exitCode;
};

class FakeHost : public pc::Host {
 public:
  void Attached(pc::KeyboardInput& input, const pc::Screen& /*screen*/) override {
    // The pointer is borrowed and stays null until this call; WaitingForKeystroke dereferences it
    // when keyOnWait is set.
    keyboard = &input;
  }
  void Idle(std::uint64_t deadlineNs) override { idles.push_back(deadlineNs); }
  void Retrace(const pc::Screen& /*screen*/) override { ++retraces; }
  void VideoBlockWritten(const pc::Screen& /*screen*/) override { ++blocks; }
  void ModeSet(const pc::Screen& screen) override { modes.push_back(screen.mode); }
  void WaitingForKeystroke() override {
    ++waits;
    // keyOnWait is not cleared, so every wait presses the same key again. With 0 the throw ends
    // what would be an endless wait.
    if (keyOnWait != 0) {
      pc::PressKey(*keyboard, keyOnWait);
    } else {
      throw PoweredOff{-1};
    }
  }
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override {
    // A nonzero outputErrno simulates a failed write: it is returned as it is and nothing reaches
    // out.
    if (outputErrno != 0) return outputErrno;
    out.append(reinterpret_cast<const char*>(data), size);
    return 0;
  }
  void WriteStandardError(const std::uint8_t* data, std::size_t size) override {
    err.append(reinterpret_cast<const char*>(data), size);
  }
  [[noreturn]] void PowerOff(int exitCode) override { throw PoweredOff{exitCode}; }

  pc::KeyboardInput* keyboard = nullptr;
  std::vector<std::uint64_t> idles;
  std::vector<std::uint8_t> modes;
  int retraces = 0;
  int blocks = 0;
  int waits = 0;
  std::uint8_t keyOnWait = 0;
  int outputErrno = 0;
  std::string out;
  std::string err;
};
