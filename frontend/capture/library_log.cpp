#include "frontend/capture/library_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <string_view>

namespace host {
namespace {

std::mutex mutex;
std::string lastError;

void Keep(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  if (line.empty()) return;
  std::lock_guard lock(mutex);
  lastError.assign(line);
}

extern "C" void OnFfmpegLog(void* /*context*/, int level, const char* format, va_list arguments) {
  if (level > AV_LOG_ERROR) return;
  char line[512];
  int prefix = 0;  // a context's own "[libx264 @ 0x...] " is left out
  va_list copy;
  va_copy(copy, arguments);
  av_log_format_line2(nullptr, level, format, copy, line, sizeof line, &prefix);
  va_end(copy);
  Keep(line);
}

// x264's lines begin "x264 [LEVEL]: "; its errors are kept, its other lines dropped.
ssize_t FilterStandardError(void*, const char* data, std::size_t size) {
  const std::string_view text(data, size);
  constexpr std::string_view kX264 = "x264 [";
  if (text.starts_with(kX264)) {
    const std::size_t end = text.find("]: ");
    if (end != std::string_view::npos && text.substr(kX264.size(), end - kX264.size()) == "error") {
      Keep(text.substr(end + 3));
    }
    return static_cast<ssize_t>(size);
  }
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(STDERR_FILENO, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done > 0 ? static_cast<ssize_t>(done) : -1;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(size);
}

}  // namespace

void KeepLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_callback(OnFfmpegLog);
    cookie_io_functions_t functions{};
    functions.write = FilterStandardError;
    if (std::FILE* filter = fopencookie(nullptr, "w", functions); filter != nullptr) {
      // Whole lines reach the filter, as they did the unbuffered stream. The
      // buffer is there already: one made at the first line could fail for
      // want of memory, and x264's pieces of a line would pass the filter.
      static char buffer[4096];
      setvbuf(filter, buffer, _IOLBF, sizeof buffer);
      stderr = filter;
    }
  });
}

void ForgetLibraryError() {
  std::lock_guard lock(mutex);
  lastError.clear();
}

std::string LastLibraryError() {
  std::lock_guard lock(mutex);
  return lastError;
}

}  // namespace host
