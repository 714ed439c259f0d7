#include "driver/reset.h"

#include "driver/globals.h"

void ResetProgram() {
  programState = ProgramState{};
}
