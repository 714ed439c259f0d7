// What the terminal supports, from the environment (TERM, COLORTERM,
// TERM_PROGRAM, KITTY_WINDOW_ID, TMUX, ...), as chafa's terminal database
// reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frontend/terminal/terminal_choice.h"

namespace host::term {

// `environment` is a null-terminated NAME=VALUE list, as environ is.
DetectedTerminal DetectTerminal(char** environment);

// What a terminal that answered none of the queries is taken to support,
// whatever its name claims: symbols at 256 colours, or at truecolor where the
// user says so (COLORTERM "truecolor" or "24bit", or a TERM of a direct-colour
// entry, "xterm-direct").
DetectedTerminal SilentTerminal(char** environment);

// Whether the locale's character set is UTF-8, as LC_ALL, else LC_CTYPE,
// else LANG names it (the first one set; none: the C locale, ASCII).
bool Utf8Locale(char** environment);

// Inside tmux, as TMUX says (only read: no tmux command is ever run).
bool InTmux(char** environment);

// Wraps `bytes` in tmux's passthrough (DCS tmux; ... ST, every ESC doubled).
void AppendPassthrough(std::string_view bytes, std::string& out);
// tmux drops a sequence longer than its input buffer (1 MiB): an image
// wrapped in passthrough is kept under this.
inline constexpr std::size_t kPassthroughLimit = 1'000'000;

}  // namespace host::term
