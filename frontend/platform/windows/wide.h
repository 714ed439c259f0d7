// UTF-8 inside the program, UTF-16 at Windows' wide calls, and Windows'
// error codes as the errno values and one-line texts the rooms above expect.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace host::windows {

// UTF-16 of a UTF-8 string; an ill-formed sequence becomes U+FFFD.
std::wstring Wide(const std::string& text);
// UTF-8 of a UTF-16 string; a lone surrogate becomes U+FFFD.
std::string Utf8(const std::wstring& text);
// A path for the wide file calls: '/' becomes '\'.
std::wstring WidePath(const std::string& path);

// The errno value closest to a Windows error code (EIO when none is close).
int ErrnoOf(DWORD error);
// The system's one-line text of a Windows error code, without the full stop
// and line end Windows adds.
std::string ErrorText(DWORD error);

}  // namespace host::windows
