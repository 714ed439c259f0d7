// The headless front end: no display, virtual time only. The retrace wait
// jumps straight to the next retrace, so a run goes as fast as the machine
// allows, and every run is the same.
#pragma once

#include "frontend/app/options.h"
#include "frontend/app/standard_parts.h"
#include "frontend/base/composed_host.h"

namespace host {

class HeadlessHost : public ComposedHost {
 public:
  explicit HeadlessHost(const Options& options) : standard_(options) { standard_.JoinFront(*this); }
  void Idle(std::uint64_t deadlineNs) override;
  // Only for its parts: the pictures it saves (--capture, --record,
  // --screenshot-at) and any part added that reads them.
  bool ReadsPixels() const override;

 protected:
  // With no one at a keyboard, a wait that the key script does not answer
  // would last for ever.
  void KeystrokeWaited() override;

 private:
  StandardParts standard_;
};

}  // namespace host
