#include "driver/reset.h"

#include <memory>

#include "driver/globals.h"

void ResetProgram() {
  // Built in place: the state is larger than a stack frame should be.
  std::destroy_at(&programState);
  std::construct_at(&programState);
}
