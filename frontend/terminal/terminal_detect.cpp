/*
 * Reads the environment list to judge what the terminal can do, whether tmux is around it and
 * whether the locale is UTF-8, and wraps bytes for tmux's passthrough. The functions share no
 * state, and none changes the environment.
 */
#include "frontend/terminal/terminal_detect.h"

#include <chafa.h>

namespace host::term {

DetectedTerminal DetectTerminal(char** environment) {
  ChafaTermInfo* info = chafa_term_db_detect(chafa_term_db_get_default(), environment);
  DetectedTerminal detected;
  detected.kitty = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
  detected.iterm2 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
  detected.sixel = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
  detected.truecolor = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_DIRECT);
  detected.colors256 = chafa_term_info_have_seq(info, CHAFA_TERM_SEQ_SET_COLOR_FG_256);
  // The detected info is a reference owned here, so it is released once the flags are copied out;
  // the default database is not ours to release.
  chafa_term_info_unref(info);
  return detected;
}

DetectedTerminal SilentTerminal(char** environment) {
  // The pixel flags stay false, so an auto mode resolves to half blocks.
  DetectedTerminal detected;
  detected.colors256 = true;
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    if (text == "COLORTERM=truecolor" || text == "COLORTERM=24bit" ||
        (text.starts_with("TERM=") && text.ends_with("-direct"))) {
      detected.truecolor = true;
    }
  }
  return detected;
}

bool InTmux(char** environment) {
  for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text = *entry;
    // "TMUX=" is five characters, so a variable set to nothing does not count.
    if (text.starts_with("TMUX=") && text.size() > 5u) return true;
  }
  return false;
}

void AppendPassthrough(std::string_view bytes, std::string& out) {
  out += "\x1bPtmux;";
  for (const char c : bytes) {
    if (c == '\x1b') out += '\x1b';
    out += c;
  }
  out += "\x1b\\";
}

bool Utf8Locale(char** environment) {
  std::string_view found;
  for (const std::string_view name : {"LC_ALL=", "LC_CTYPE=", "LANG="}) {
    for (char** entry = environment; entry != nullptr && *entry != nullptr; ++entry) {
      const std::string_view item(*entry);
      // A variable set to nothing counts as unset, so an empty LC_ALL lets LC_CTYPE or LANG
      // decide.
      if (item.starts_with(name) && item.size() > name.size()) {
        found = item.substr(name.size());
        break;
      }
    }
    if (!found.empty()) break;
  }
  // "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro".
  std::string lower;
  // Dropping '-' and lowering ASCII letters makes the spellings alike: "de_DE.UTF-8@euro" becomes
  // "de_de.utf8@euro", and the search allows for the part after it.
  for (const char c : found) {
    if (c == '-') continue;
    lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return lower.find(".utf8") != std::string::npos;
}

}  // namespace host::term
