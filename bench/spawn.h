// Runs the vorlund binary as a user runs it, with posix_spawn (no shell, no
// fork of a timing tool in between), its standard output and error to
// /dev/null, and measures the run: wall time from spawn to exit, and the peak
// resident set of the child.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

struct SpawnedRun {
  bool ok = false;  // started and exited with code 0
  double seconds = 0;
  long maxRssKib = 0;
};

inline SpawnedRun SpawnVorlund(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string binary = VORLUND_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> words = args;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  SpawnedRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) == pid) {
      run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      run.maxRssKib = usage.ru_maxrss;  // KiB on Linux
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return run;
}
