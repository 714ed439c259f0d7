/*
 * Turns a typed speed into an index in kSpeeds, and lists the accepted names.
 */
#include "frontend/player/speed.h"

namespace host::player {

std::optional<std::size_t> SpeedOfName(std::string_view text) {
  if (text.ends_with('x')) text.remove_suffix(1);
  struct Name {
    std::string_view decimal;
    std::string_view fraction;
  };
  // Rows keep the order of kSpeeds, as the row number is the result: "1/2x" loses its x and gives
  // 2.
  static constexpr std::array<Name, kSpeeds.size()> kNames{{
      {"0.125", "1/8"},
      {"0.25", "1/4"},
      {"0.5", "1/2"},
      {"1", "1"},
      {"2", "2"},
      {"4", "4"},
  }};
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (text == kNames[i].decimal || text == kNames[i].fraction) return i;
  }
  return std::nullopt;
}

std::string SpeedNames() {
  return "0.125, 0.25, 0.5, 1, 2, 4 (or 1/8, 1/4, 1/2)";
}

}  // namespace host::player
