/*
 * Makes the escaped copy in one pass, byte by byte, without decoding UTF-8.
 */
#include "frontend/base/quote.h"

#include <string_view>

#include "frontend/platform/files.h"

namespace host {
namespace {

constexpr bool kBackslashSeparates =
    std::string_view(kPathSeparators).find('\\') != std::string_view::npos;

}  // namespace

std::string Printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative, pass the < 0x20 test
    // below and index outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        // Where a backslash separates folders (Windows), a path shows as typed.
        shown += kBackslashSeparates ? "\\" : "\\\\";
        continue;
      case '\n':
        shown += "\\n";
        continue;
      case '\r':
        shown += "\\r";
        continue;
      case '\t':
        shown += "\\t";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7F) {
      shown += "\\x";
      // High digit first, always two: 0x1B gives 1 and b, 0x7F gives 7 and f.
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0x0F];
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace host
