// The headless front end: no display, virtual time only. The retrace wait
// jumps straight to the next retrace, so a run goes as fast as the machine
// allows, and every run is the same.
#pragma once

#include "frontend/core/front_end.h"

namespace host {

class HeadlessHost : public FrontEnd {
 public:
  using FrontEnd::FrontEnd;
  void Idle(std::uint64_t deadlineNs) override;
  void WaitForKeystroke() override;
};

}  // namespace host
