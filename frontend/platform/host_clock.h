// The host's monotonic clock, in nanoseconds, which the real-time front ends
// pace the PC against, and an absolute sleep on it. On the page the clock is
// performance.now(), and a page sleeps by giving the browser the thread
// (page/web_host.cpp).
#pragma once

#include <cstdint>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#elif !defined(_WIN32)
#include <time.h>
#endif

namespace host {

#if defined(__EMSCRIPTEN__)

inline std::uint64_t MonotonicNs() {
  return static_cast<std::uint64_t>(emscripten_get_now() * 1'000'000.0);
}

#elif defined(_WIN32)

// The performance counter, and a high-resolution waitable timer (windows/).
std::uint64_t MonotonicNs();
void SleepUntil(std::uint64_t ns);

#else

inline std::uint64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1'000'000'000u +
         static_cast<std::uint64_t>(ts.tv_nsec);
}

// Sleeps until the monotonic clock reads `ns`, or a signal arrives.
inline void SleepUntil(std::uint64_t ns) {
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(ns / 1'000'000'000u);
  ts.tv_nsec = static_cast<long>(ns % 1'000'000'000u);
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr);
}

#endif

}  // namespace host
