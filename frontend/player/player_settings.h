// What the player is asked for on the command line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frontend/player/speed.h"

namespace host::player {

struct PlayerSettings {
  bool paused = false;            // --paused: hold on the first frame shown
  std::size_t speed = kRealTime;  // an index in kSpeeds (--speed)
  std::uint64_t startAt = 1;      // --start-at: the first frame shown (first boot only)
};

}  // namespace host::player
