// The monotonic clock on Windows: the performance counter. Sleeping: a
// high-resolution waitable timer (Windows 10 1803 and later), which wakes
// within a fraction of a millisecond with no busy-wait and no change to the
// system's timer rate; where Windows has none, an ordinary waitable timer
// with the system's timer at 1 ms (timeBeginPeriod) for this process.
#include "frontend/platform/host_clock.h"

// windows.h first: mmsystem.h needs its types.
#include "frontend/platform/windows/wide.h"
// (then)
#include <mmsystem.h>

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace host {
namespace {

std::uint64_t CounterRate() {
  LARGE_INTEGER rate{};
  QueryPerformanceFrequency(&rate);  // never fails from Windows XP on
  return static_cast<std::uint64_t>(rate.QuadPart);
}

HANDLE MakeTimer() {
  HANDLE timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS);
  if (timer == nullptr) {
    timeBeginPeriod(1);
    timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
  }
  return timer;
}

}  // namespace

std::uint64_t MonotonicNs() {
  static const std::uint64_t rate = CounterRate();
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  const auto ticks = static_cast<std::uint64_t>(now.QuadPart);
  // Split, so that the product does not overflow after a long uptime.
  return ticks / rate * 1'000'000'000u + ticks % rate * 1'000'000'000u / rate;
}

void SleepUntil(std::uint64_t ns) {
  thread_local HANDLE timer = MakeTimer();
  // Again while short of the deadline: the timer counts in 100 ns steps on
  // another clock than the counter's.
  for (std::uint64_t now = MonotonicNs(); now < ns; now = MonotonicNs()) {
    const std::uint64_t wait = ns - now;
    if (timer == nullptr) {
      Sleep(static_cast<DWORD>(wait / 1'000'000u + 1));
      continue;
    }
    LARGE_INTEGER due{};
    due.QuadPart = -static_cast<LONGLONG>(wait / 100u + 1);  // relative, in 100 ns
    if (!SetWaitableTimerEx(timer, &due, 0, nullptr, nullptr, nullptr, 0)) return;
    WaitForSingleObject(timer, INFINITE);
  }
}

}  // namespace host
