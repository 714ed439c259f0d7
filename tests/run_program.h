// Runs the vorlund binary as a user would, and collects what it printed.
#pragma once

#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;  // 128 + signal when killed by one
  std::string out;
  std::string err;
};

enum class StandardOutput { kPipe, kDevFull, kClosed };

struct RunSettings {
  StandardOutput stdoutMode = StandardOutput::kPipe;
  int killAfterMs = 0;  // send `killSignal` after this long, when > 0
  int killSignal = 15;
  std::vector<std::string> env;  // extra NAME=VALUE entries
  int timeoutMs = 120'000;
};

// Runs the program under test with `args`.
ProgramRun RunVorlund(const std::vector<std::string>& args, const RunSettings& settings = {});
// A fresh, empty folder under the system's temporary folder.
std::string MakeTempDir();
// The files in `dir`, sorted by name.
std::vector<std::string> ListDir(const std::string& dir);
std::string ReadFile(const std::string& path);
