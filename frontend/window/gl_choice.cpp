#include "frontend/window/gl_choice.h"

#include <SDL.h>

#ifdef _WIN32
namespace host {

// No probe: the signs decide (Direct3D, unless LIBGL_ALWAYS_SOFTWARE is set).
GlChoice ChooseAutoRenderer(int /*timeoutMs*/) {
  return SignsOfNoGpu();
}

}  // namespace host
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace host {
namespace {

// In the child: '1' and the renderer's name for a GPU, '0' and the name for
// a software rasteriser, nothing when no GL context could be made.
std::string ProbeHere() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return {};
  SDL_Window* probe = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1, 1,
                                       SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return {};
  std::string answer;
  if (SDL_GL_CreateContext(probe) != nullptr) {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(kGlRenderer) : nullptr;
    if (name != nullptr) {
      const char* text = reinterpret_cast<const char*>(name);
      answer = std::string(SoftwareGlRenderer(text) ? "0" : "1") + text;
    }
  }
  return answer;  // the process ends now: nothing is torn down
}

void WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads what the child says until it closes its end or `timeoutMs` pass.
std::string ReadAnswer(int fd, int timeoutMs) {
  std::string answer;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd wait{fd, POLLIN, 0};
    const int ready = poll(&wait, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return answer;
    if (answer.size() < 512) answer.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

GlChoice ChooseAutoRenderer(int timeoutMs) {
  if (GlChoice signs = SignsOfNoGpu(); !signs.reason.empty()) return signs;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return {false, "no GL probe (no pipe)"};
  const pid_t child = fork();
  if (child < 0) {
    close(pipeFds[0]);
    close(pipeFds[1]);
    return {false, "no GL probe (no process)"};
  }
  if (child == 0) {
    // Whatever the GL driver says on its way goes nowhere.
    close(pipeFds[0]);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    WriteAll(pipeFds[1], ProbeHere());
    _exit(0);
  }
  close(pipeFds[1]);
  const std::string answer = ReadAnswer(pipeFds[0], timeoutMs);
  close(pipeFds[0]);
  kill(child, SIGKILL);
  while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (answer.size() < 2) return {false, "no GL context in a probe"};
  const std::string name = answer.substr(1);
  if (answer[0] == '1') return {true, "GL renderer " + name};
  return {false, "GL renderer " + name + " runs on the CPU"};
}

}  // namespace host
#endif
