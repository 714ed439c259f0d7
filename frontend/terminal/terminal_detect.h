// What the terminal supports, from the environment (TERM, COLORTERM,
// TERM_PROGRAM, KITTY_WINDOW_ID, TMUX, ...), as chafa's terminal database
// reads it.
#pragma once

#include "frontend/terminal/terminal_choice.h"

namespace host::term {

// `environment` is a null-terminated NAME=VALUE list, as environ is.
DetectedTerminal DetectTerminal(char** environment);

}  // namespace host::term
