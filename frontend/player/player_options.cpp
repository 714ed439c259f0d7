#include "frontend/player/player_options.h"

#include "frontend/base/option_reading.h"

namespace host::player {
namespace {

// The furthest --start-at: 2^53, as far as the player counts (a double on the
// page holds every frame number up to it exactly).
constexpr std::uint64_t kMaxStartFrame = std::uint64_t{1} << 53u;

}  // namespace

void AddPlayerOptions(CLI::App& app, PlayerSettings& settings, PlayerOptions& given) {
  OptionGroup group(app, "player");
  given.speed = group.Value("--speed", given.speedText);
  given.startAt = group.Value("--start-at", given.startAtText);
  group.Flag("--paused", settings.paused);
}

Status ReadPlayerOptions(const PlayerOptions& given, PlayerSettings& settings) {
  if (Given(given.speed)) {
    const std::optional<std::size_t> speed = SpeedOfName(given.speedText);
    if (!speed) {
      return Status::Usage("--speed: '" + given.speedText + "' is not one of " + SpeedNames());
    }
    settings.speed = *speed;
  }
  if (Given(given.startAt)) {
    return ReadNumber("--start-at", given.startAtText, 1, kMaxStartFrame, settings.startAt);
  }
  return {};
}

}  // namespace host::player
