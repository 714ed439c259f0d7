// File numbers 0, 1 and 2 are the standard streams. When the program is started
// with one of them closed, the next file it opens would take that number, and
// the credit line or a note would be written into a recording or the display
// connection. So they are taken with /dev/null before anything else is opened,
// and the streams that were closed are remembered: writing to them still fails
// as writing to a closed handle does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frontend/platform/result.h"

namespace host {

inline constexpr int kStandardInput = 0;
inline constexpr int kStandardOutput = 1;
inline constexpr int kStandardError = 2;

// Takes every closed standard stream (0, 1, 2) with /dev/null. On failure
// (one line naming the cause, exit code kExitInternal) nothing else may be
// opened and the run must stop.
Status TakeStandardStreams();
// Whether standard stream `fd` (0, 1 or 2) was closed when the program started.
bool StandardStreamClosed(int fd);
// Writes all of `data` to `fd`; a failure's cause is EBADF for a stream that
// was closed at the start, EIO for a write that takes nothing.
Status WriteAll(int fd, const void* data, std::size_t size);

// Whether standard stream `fd` is a terminal (on Windows: a console).
bool IsTerminal(int fd);
// Whether the program can fly in a terminal: standard input is one and the
// controlling terminal opens. Never on Windows, which has no terminal front end.
bool HaveControllingTerminal();
// Whether this system has a terminal front end at all (not Windows, yet).
#ifdef _WIN32
inline constexpr bool kTerminalFrontEnd = false;
#else
inline constexpr bool kTerminalFrontEnd = true;
#endif
// A pipe whose reader has gone is a write error (EPIPE), not the end of the
// process (SIGPIPE on Linux; Windows has no such signal).
void IgnoreBrokenPipe();

// Gives the C library's standard error stream (what libraries print with
// fprintf(stderr, ...)) a filter: each line goes to `keep` first, and only
// those it returns false for reach file number 2, unchanged. Where the C
// library cannot filter its stream (Windows), the lines go straight through.
using StandardErrorFilter = bool (*)(std::string_view line);
void FilterStandardErrorStream(StandardErrorFilter keep);

}  // namespace host
