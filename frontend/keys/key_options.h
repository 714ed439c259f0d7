// The keys' option, --keys, as a group of options on the command line.
#pragma once

#include <CLI/CLI.hpp>

#include "frontend/keys/key_settings.h"
#include "frontend/platform/result.h"

namespace host::keys {

// The option as given, until it is read.
struct KeyOptions {
  CLI::Option* keys = nullptr;
};

// Registers the group on `app`; the script's text goes to `settings`.
void AddKeyOptions(CLI::App& app, KeySettings& settings, KeyOptions& given);
// The script from what was given, or its first mistake.
[[nodiscard]] Status ReadKeyOptions(const KeyOptions& given, KeySettings& settings);

}  // namespace host::keys
