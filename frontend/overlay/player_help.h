// The keys of the player, as the help (F1) lists them: every key a person can
// press in a front end, with what it does. The man page and --help list the
// same keys.
#pragma once

#include <span>

#include "frontend/overlay/overlay.h"

namespace overlay {

std::span<const HelpLine> PlayerHelp();

}  // namespace overlay
