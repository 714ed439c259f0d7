/*
 * Declares the saver's options, then checks them once the command line is parsed. AddSaverOptions
 * must come first, because it sets the given.windowId that ReadSaverOptions tests. ReadWindowId
 * answers 0 for text it can't read, so an id of 0 is refused like a malformed one.
 */
#include "frontend/saver/saver_options.h"

#include "frontend/base/option_reading.h"

namespace host {

void AddSaverOptions(CLI::App& app, SaverSettings& settings, SaverOptions& given) {
  OptionGroup group(app, "saver");
  group.Flag("--root", settings.saverRoot);
  given.windowId = group.Value("--window-id", given.windowIdText);
  group.Flag("--show-fps", settings.showFps);
}

std::uint64_t ReadWindowId(const std::string& text) {
#ifdef _WIN32
  constexpr std::uint64_t kLargest = 0xFFFFFFFFu;  // a window handle: 32 bits that count
#else
  constexpr std::uint64_t kLargest = 0x1FFFFFFFu;
#endif
  std::uint64_t base = 10;
  std::size_t at = 0;
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    base = 16;
    at = 2;
  }
  // Empty text stops here; a bare "0x" is too short for the prefix test and fails at its x as
  // decimal.
  if (at == text.size()) return 0;
  std::uint64_t id = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    std::uint64_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint64_t>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint64_t>(c - 'a') + 10u;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint64_t>(c - 'A') + 10u;
    } else {
      return 0;
    }
    id = id * base + digit;
    // Checked at each digit, so id is at most kLargest before the next multiplication and can't
    // overflow 64 bits, however long the text.
    if (id > kLargest) return 0;
  }
  return id;
}

Status ReadSaverOptions(const SaverOptions& given, SaverSettings& settings) {
  if (Given(given.windowId)) {
    settings.saverWindow = ReadWindowId(given.windowIdText);
    if (settings.saverWindow == 0) {
      return Status::Usage("--window-id: not a window id: " + given.windowIdText +
                           " (a number, such as 4194311 or 0x400007)");
    }
  }
  // Must follow the conversion above, which stores the window id tested here.
  if (settings.saverRoot && settings.saverWindow != 0) {
    return Status::Usage("--root and --window-id: choose one window to draw in");
  }
  if (settings.showFps && !settings.saver()) {
    return Status::Usage("--show-fps: only with --root or --window-id");
  }
  return {};
}

}  // namespace host
