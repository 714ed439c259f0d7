// What FFmpeg and x264 have to say, kept instead of printed. A failed
// encoder call often returns only "Generic error in an external library";
// the library's own last error line names the real cause, and goes into our
// one-line message instead of a second line of its own. FFmpeg's log comes
// through its callback; x264 writes its lines ("x264 [error]: malloc of size
// ... failed") straight to the C standard error stream, so that stream is
// given a filter that keeps those lines and passes every other byte to file
// number 2 unchanged. Part of the video module only.
#pragma once

#include <string>

namespace host::capture {

// Takes over both; once is enough, more calls do nothing.
void KeepLibraryLog();
// Forgets the last error line (before a call whose failure is to be explained).
void ForgetLibraryError();
// The last error line since then, without its level and line end; empty: none.
std::string LastLibraryError();

}  // namespace host::capture
