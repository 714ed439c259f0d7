#include "frontend/capture/library_log.h"

extern "C" {
#include <libavutil/log.h>
}

#include <mutex>
#include <new>
#include <string_view>

#include "frontend/platform/standard_streams.h"

namespace host::capture {
namespace {

std::mutex mutex;
std::string lastError;

void Keep(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
    line.remove_suffix(1);
  }
  if (line.empty()) return;
  std::lock_guard lock(mutex);
  // Called from within a C library (and, for x264, with standard error's
  // lock held): nothing may be thrown through it, or the lock stays taken
  // and the next line on standard error waits for ever.
  try {
    lastError.assign(line);
  } catch (const std::bad_alloc&) {
    lastError.clear();
  }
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

// x264's lines begin "x264 [LEVEL]: "; its errors are kept, its other lines
// dropped, and every other line passed on.
bool KeepX264Line(std::string_view text) {
  constexpr std::string_view kX264 = "x264 [";
  if (!text.starts_with(kX264)) return false;
  const std::size_t end = text.find("]: ");
  if (end != std::string_view::npos && text.substr(kX264.size(), end - kX264.size()) == "error") {
    Keep(text.substr(end + 3));
  }
  return true;
}

}  // namespace

void KeepLibraryLog() {
  static std::once_flag once;
  std::call_once(once, [] {
    av_log_set_callback(OnFfmpegLog);
    FilterStandardErrorStream(KeepX264Line);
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

}  // namespace host::capture
