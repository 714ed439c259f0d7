// An X window's id as XScreenSaver and xwininfo write it.
#pragma once

#include <cstdint>
#include <string>

namespace host {

// Decimal, or hex after 0x; zero when `text` is none (an id is 1 to
// 0x1FFFFFFF: X keeps the top three bits clear; on Windows a window handle,
// up to 0xFFFFFFFF).
std::uint64_t ReadWindowId(const std::string& text);

}  // namespace host
