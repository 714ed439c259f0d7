#include "frontend/base/option_reading.h"

namespace host {
namespace {

// The words of OnlyOptionsNamedIn while one lives, else nullptr (every option).
const std::vector<std::string>* namedIn = nullptr;

// Whether some word may name the option `name` ("--frames"). Its bare name
// is looked for: CLI11 also makes words of its own, "--frames" of "-h-frames"
// (a short flag, then the rest of the word as another option).
bool Wanted(std::string_view name) {
  if (namedIn == nullptr) return true;
  const std::string_view bare = name.substr(name.find_first_not_of('-'));
  for (const std::string& word : *namedIn) {
    if (word.find(bare) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

OnlyOptionsNamedIn::OnlyOptionsNamedIn(const std::vector<std::string>& words) {
  namedIn = &words;
}

OnlyOptionsNamedIn::~OnlyOptionsNamedIn() {
  namedIn = nullptr;
}

CLI::Option* OptionGroup::Value(const char* name, std::string& text) {
  if (!Wanted(name)) return nullptr;
  return app_.add_option(name, text)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
      ->group(name_);
}

CLI::Option* OptionGroup::Values(const char* name, std::vector<std::string>& texts) {
  if (!Wanted(name)) return nullptr;
  return app_.add_option(name, texts)->take_all()->group(name_);
}

CLI::Option* OptionGroup::Flag(const char* name, bool& value) {
  if (!Wanted(name)) return nullptr;
  return app_.add_flag(name, value)->disable_flag_override()->group(name_);
}

Status ReadNumber(const std::string& name, const std::string& text, std::uint64_t low,
                  std::uint64_t high, std::uint64_t& value) {
  if (text.empty()) return Status::Usage(name + ": needs a number");
  std::uint64_t n = 0;
  bool overflow = false;
  for (const char c : text) {
    if (c < '0' || c > '9') return Status::Usage(name + ": '" + text + "' is not a whole number");
    const auto digit = static_cast<std::uint64_t>(c - '0');
    if (n > (UINT64_MAX - digit) / 10) overflow = true;
    n = n * 10 + digit;
  }
  if (overflow || n < low || n > high) {
    return Status::Usage(name + ": " + text + " is out of range (" + std::to_string(low) + " to " +
                         std::to_string(high) + ")");
  }
  value = n;
  return {};
}

Status NeedsName(const CLI::Option* option, const std::string& value, const char* what) {
  if (!Given(option) || !value.empty()) return {};
  return Status::Usage(option->get_name() + ": needs a " + what + " name");
}

}  // namespace host
