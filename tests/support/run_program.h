// Runs the vorlund binary as a user would, and collects what it printed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
  long maxRssKib = 0;  // the child's peak resident set
};

// kBrokenPipe: a pipe whose reading end is closed before the program starts.
enum class StandardOutput { kPipe, kDevFull, kClosed, kBrokenPipe };

struct RunSettings {
  StandardOutput stdoutMode = StandardOutput::kPipe;
  int killAfterMs = 0;  // send `killSignal` after this long, when > 0
  int killSignal = 15;
  // With killAfterMs: the time counts only from when this folder first holds a
  // file (a recording has begun), however slowly the program starts.
  std::string killAfterFileIn;
  std::vector<std::string> env;  // extra NAME=VALUE entries
  int timeoutMs = 120'000;
  std::string workingDir;    // where the program runs; empty: here
  int duringRunAfterMs = 0;  // call `duringRun(pid)` once after this long, when > 0
  std::function<void(int pid)> duringRun;
  std::string binary;  // the program to run; empty: the one under test
  // Called in the child just before the program is executed, once its streams,
  // environment and folder are set: resource limits, closed streams, another
  // user. It must only make system calls.
  std::function<void()> inChild;
};

// Runs the program under test with `args`.
ProgramRun RunVorlund(const std::vector<std::string>& args, const RunSettings& settings = {});
// A fresh, empty folder under the system's temporary folder, removed with
// everything left in it when the test process ends.
std::string MakeTempDir();
// The name --capture gives frame n: "frame-000001.png" for frame 1.
std::string FrameName(std::uint64_t n);
// One line of text: not empty, and its only line end is the last character.
bool IsOneLine(const std::string& text);
// The files in `dir`, sorted by name.
std::vector<std::string> ListDir(const std::string& dir);
std::string ReadFile(const std::string& path);
