/*
 * Runs the program in a forked child and gathers its output, exit code and peak memory, with small
 * helpers for the files it leaves. The parent polls both pipes in one loop, which also drives the
 * timed kill, the callback and the timeout. That loop ends when both pipes are closed, and only
 * then is the child reaped.
 */
#include "tests/support/run_program.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifndef VORLUND_BINARY
#error "VORLUND_BINARY must name the program under test"
#endif

namespace {

// An error counts as empty, so a folder that does not exist yet simply holds no file so far.
bool FolderEmpty(const std::string& dir) {
  std::error_code error;
  return std::filesystem::is_empty(dir, error) || error;
}

}  // namespace

ProgramRun RunVorlund(const std::vector<std::string>& args, const RunSettings& settings) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    switch (settings.stdoutMode) {
      case StandardOutput::kPipe:
        dup2(outPipe[1], 1);
        break;
      case StandardOutput::kDevFull: {
        // Each write to /dev/full fails with ENOSPC, which plays a full disk.
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, 1);
        close(full);
        break;
      }
      case StandardOutput::kClosed:
        close(1);
        break;
      case StandardOutput::kBrokenPipe: {
        int broken[2];
        if (pipe(broken) != 0) _exit(127);
        // With no reader left, a write raises SIGPIPE, or fails with EPIPE if that signal is
        // ignored.
        close(broken[0]);
        dup2(broken[1], 1);
        close(broken[1]);
        break;
      }
    }
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(outPipe[1]);
    close(errPipe[0]);
    close(errPipe[1]);
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, 0);
    // putenv keeps the pointer itself; the strings in settings last until execv copies the
    // environment.
    for (const auto& entry : settings.env) putenv(const_cast<char*>(entry.c_str()));
    if (!settings.workingDir.empty() && chdir(settings.workingDir.c_str()) != 0) _exit(127);
    const char* binary = settings.binary.empty() ? VORLUND_BINARY : settings.binary.c_str();
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(binary));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (settings.inChild) settings.inChild();
    execv(binary, argv.data());
    // _exit skips static destructors. A plain exit in this forked copy would run TempDirs' and
    // delete the folders the parent still uses.
    _exit(127);
  }
  // While the parent held a write end, read would never report the end of the output and the loop
  // below would not finish.
  close(outPipe[1]);
  close(errPipe[1]);
  ProgramRun run;
  const auto start = std::chrono::steady_clock::now();
  bool killed = false;
  bool calledDuringRun = false;
  long fileSeenAt = -1;  // when killAfterFileIn first held a file
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const int elapsed = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now() - start)
                                             .count());
    if (!settings.killAfterFileIn.empty() && fileSeenAt < 0 &&
        !FolderEmpty(settings.killAfterFileIn)) {
      fileSeenAt = elapsed;
    }
    // The delay counts from the start, or from the first file seen; -1 holds the kill back until
    // then. A file seen at 300 ms with a delay of 50 ms kills from 350 ms on.
    const long killFrom = settings.killAfterFileIn.empty() ? 0 : fileSeenAt;
    if (settings.killAfterMs > 0 && !killed && killFrom >= 0 &&
        elapsed >= killFrom + settings.killAfterMs) {
      kill(pid, settings.killSignal);
      killed = true;
    }
    if (settings.duringRunAfterMs > 0 && !calledDuringRun && elapsed >= settings.duringRunAfterMs) {
      calledDuringRun = true;
      settings.duringRun(pid);
    }
    if (elapsed > settings.timeoutMs) kill(pid, SIGKILL);
    // The 20 ms limit brings the loop back to the timers above even when the child prints nothing.
    if (poll(fds, 2, 20) <= 0) continue;
    for (auto& fd : fds) {
      if (fd.fd < 0 || (fd.revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fd.fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fd.fd);
        // poll skips negative descriptors, so a finished pipe keeps its slot without waking the
        // loop.
        fd.fd = -1;
        --open;
      } else {
        (fd.fd == outPipe[0] ? run.out : run.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.maxRssKib = usage.ru_maxrss;
  // A child ended by SIGTERM, signal 15, gives 143.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

namespace {

// The folders MakeTempDir made; the last of this process's statics to go removes them.
struct TempDirs {
  std::vector<std::string> paths;
  ~TempDirs() {
    for (const std::string& path : paths) {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  }
};

}  // namespace

std::string MakeTempDir() {
  static TempDirs made;
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/vorlund-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  made.paths.push_back(pattern);
  return pattern;
}

std::string FrameName(std::uint64_t n) {
  // The longest 64-bit number has 20 digits, which makes 31 bytes with the final null. Frame 7
  // gives frame-000007.png.
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06llu.png", static_cast<unsigned long long>(n));
  return name;
}

bool IsOneLine(const std::string& text) {
  // The first newline must also be the last character. The empty test is needed because size() - 1
  // would wrap to npos, which is what find returns.
  return !text.empty() && text.find('\n') == text.size() - 1;
}

// A folder that cannot be opened gives an empty list, the same as an empty one.
std::vector<std::string> ListDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A missing file gives an empty string, so a test that must tell the two apart has to check
// separately.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}
