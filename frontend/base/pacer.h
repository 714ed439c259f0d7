// Keeps the PC's virtual clock in step with the host's monotonic clock, one
// nanosecond for one, on absolute deadlines: virtual time V is due at host time
// origin + (V - virtual origin), so sleeping until each deadline never drifts.
// Pausing stops the virtual clock. When the host falls more than a few
// refreshes behind (a suspend, a stopped process, a slow machine), the clock
// starts again from now instead of racing through the missed refreshes.
// A player may change the rate (the speed of the PC against the host's
// clock). The pacer only does arithmetic on the times it is given; it never
// sleeps.
#pragma once

#include <cstdint>

namespace host {

class Pacer {
 public:
  // Four refreshes of 14.27 ms.
  static constexpr std::uint64_t kMaxLagNs = 57'000'000;

  // The host time at which virtual time `virtualNs` is due. The first call
  // makes `virtualNs` due now. If `hostNowNs` is more than kMaxLagNs past the
  // deadline, the clock resynchronises and `virtualNs` is due now.
  std::uint64_t Deadline(std::uint64_t virtualNs, std::uint64_t hostNowNs);
  // From now on virtual time runs `virtualNs` for every `hostNs` of the
  // host's clock (1 for 1 at first; each at most 1,024). The clock starts
  // again from the next deadline asked for.
  void SetRate(std::uint32_t virtualNs, std::uint32_t hostNs);
  // Virtual time `virtualNs` is due at `hostNowNs` and the clock runs on from
  // there: for a host that ran the PC unpaced until now (a fast-forward), so
  // that the next deadline is a whole refresh away.
  void StartAt(std::uint64_t virtualNs, std::uint64_t hostNowNs);
  void Pause(std::uint64_t hostNowNs);
  void Resume(std::uint64_t hostNowNs);
  bool paused() const { return paused_; }
  std::uint64_t resyncs() const { return resyncs_; }

 private:
  bool started_ = false;
  bool paused_ = false;
  std::uint64_t hostOrigin_ = 0;
  std::uint64_t virtualOrigin_ = 0;
  std::uint64_t pausedAt_ = 0;
  std::uint64_t resyncs_ = 0;
  std::uint64_t rateVirtual_ = 1;
  std::uint64_t rateHost_ = 1;
};

}  // namespace host
