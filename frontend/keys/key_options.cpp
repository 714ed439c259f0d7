/*
 * Registers --keys, then turns its text into a KeyScript. Parsing the command line fills
 * settings.keysText, so ReadKeyOptions must come after it.
 */
#include "frontend/keys/key_options.h"

#include <string>

#include "frontend/base/option_reading.h"

namespace host::keys {

void AddKeyOptions(CLI::App& app, KeySettings& settings, KeyOptions& given) {
  OptionGroup group(app, "keys");
  given.keys = group.Value("--keys", settings.keysText);
}

Status ReadKeyOptions(const KeyOptions& given, KeySettings& settings) {
  if (!Given(given.keys)) return {};
  Result<KeyScript> script = ParseKeyScript(settings.keysText);
  if (!script.ok()) return script.error().Prefixed("--keys: ");
  settings.keys = std::move(script.value());
  // A script that parses to no events is refused too.
  if (settings.keys.events.empty()) return Status::Usage("--keys: needs at least one event");
  return {};
}

}  // namespace host::keys
