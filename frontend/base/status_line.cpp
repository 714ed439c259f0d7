#include "frontend/base/status_line.h"

#include <cstdint>

#include "frontend/base/host_streams.h"

namespace host {
namespace {

std::size_t shownWidth = 0;  // of the line on standard error; 0: none

void Write(const std::string& text) {
  WriteStandardErrorAll(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

void ShowStatusLine(const std::string& text) {
  // Spaces over what the last line had beyond this one; no terminal
  // capability needed.
  std::string line = "\r" + text;
  if (shownWidth > text.size()) line.append(shownWidth - text.size(), ' ');
  shownWidth = text.size();
  Write(line);
}

void ClearStatusLine() {
  if (shownWidth == 0) return;
  std::string line = "\r";
  line.append(shownWidth, ' ');
  line += '\r';
  shownWidth = 0;
  Write(line);
}

}  // namespace host
