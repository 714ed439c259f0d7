// Text for the font: UTF-8 to code page 437, the PC's character set.
#pragma once

#include <string>
#include <string_view>

namespace overlay {

// Each character of `utf8` as its code page 437 byte; a character the code
// page lacks, or a malformed sequence, becomes '?'. ASCII stays as it is.
std::string ToCodePage437(std::string_view utf8);

}  // namespace overlay
