// Text from outside (a path, an environment value) as it may go into a
// message: control characters and backslashes escaped C-style, so that a
// newline or an escape sequence in a file name can neither split a message
// nor drive the terminal. Every other byte, UTF-8 included, is kept; on
// Windows, where it separates folders, so is the backslash.
#pragma once

#include <string>
#include <string_view>

namespace host {

// "a\nb" (a newline) becomes "a\\nb"; "\x1b" becomes "\\x1b"; "\\" becomes "\\\\".
std::string Printable(std::string_view text);

}  // namespace host
