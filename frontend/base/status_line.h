// The one line of standard error that is rewritten in place: the progress of
// long work. Every other write to standard error or standard output clears it
// first, so that it never mixes with a note or the program's own output.
#pragma once

#include <string>

namespace host {

// Writes `text` over the line shown, from the start of the line.
void ShowStatusLine(const std::string& text);
// Blanks the line shown, if any, and leaves the cursor at its start.
void ClearStatusLine();

}  // namespace host
