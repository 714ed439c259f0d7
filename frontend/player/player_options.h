// The player's options, as a group of options on the command line.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "frontend/platform/result.h"
#include "frontend/player/player_settings.h"

namespace host::player {

// The options as given, until they are read.
struct PlayerOptions {
  CLI::Option* speed = nullptr;
  CLI::Option* startAt = nullptr;
  std::string speedText;
  std::string startAtText;
};

// Registers the group on `app`; the values go to `settings` and `given`.
void AddPlayerOptions(CLI::App& app, PlayerSettings& settings, PlayerOptions& given);
// The settings from what was given, or the first mistake.
[[nodiscard]] Status ReadPlayerOptions(const PlayerOptions& given, PlayerSettings& settings);

}  // namespace host::player
