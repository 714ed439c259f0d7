// What every room's option group is made with. An option that takes a value is
// read as text and checked once the command line is parsed, so that every
// mistake gets a message of our own; the room's Read function turns the text
// into its settings. The words that describe an option (its help and value
// form) are added by the app from its table (app/option_table.h).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "frontend/platform/result.h"

namespace host {

// A room's options on the command line, in the group of the room's name.
// (The options go on the app itself, in a named group, rather than in a
// CLI11 Option_group: CLI11 2.1 loops for ever on an empty argument followed
// by an unknown option once an app has Option_groups.)
class OptionGroup {
 public:
  OptionGroup(CLI::App& app, std::string name) : app_(app), name_(std::move(name)) {}

  // An option that takes a value, given once; `text` holds it.
  CLI::Option* Value(const char* name, std::string& text);
  // An option that may be given more than once, each time with values.
  CLI::Option* Values(const char* name, std::vector<std::string>& texts);
  // A flag takes no value: "--headless=no" is a mistake, not a way to turn it off.
  CLI::Option* Flag(const char* name, bool& value);

 private:
  CLI::App& app_;
  std::string name_;
};

// While one lives, the groups register only the options whose bare names
// ("frames" of "--frames") occur in some word of `words` (a command line's
// arguments): Value, Values and Flag leave out any other and return nullptr,
// which Given takes as not given. CLI11 then parses those words exactly as with
// every option registered, since each word that could name an option, alone,
// with "=value", after a short flag or inside another word, has that option
// registered; and a start-up is spared registering the dozens nobody gave,
// each of which CLI11 checks against every option before it.
class OnlyOptionsNamedIn {
 public:
  explicit OnlyOptionsNamedIn(const std::vector<std::string>& words);
  ~OnlyOptionsNamedIn();
  OnlyOptionsNamedIn(const OnlyOptionsNamedIn&) = delete;
  OnlyOptionsNamedIn& operator=(const OnlyOptionsNamedIn&) = delete;
};

// Whether `option` was given.
inline bool Given(const CLI::Option* option) {
  return option != nullptr && option->count() > 0;
}

// The value of a numeric option: decimal digits only, within [low, high].
[[nodiscard]] Status ReadNumber(const std::string& name, const std::string& text, std::uint64_t low,
                                std::uint64_t high, std::uint64_t& value);

template <typename T>
struct Choice {
  const char* name;
  T value;
};

// The value that `text` names among `choices`, else an error listing them.
template <typename T>
[[nodiscard]] Status Choose(const char* option, const std::string& text,
                            std::initializer_list<Choice<T>> choices, T& value) {
  std::string list;
  for (const Choice<T>& choice : choices) {
    if (text == choice.name) {
      value = choice.value;
      return {};
    }
    list += list.empty() ? choice.name : std::string(", ") + choice.name;
  }
  return Status::Usage(std::string(option) + ": '" + text + "' is not one of " + list);
}

// "--capture: needs a folder name" where `option` was given an empty value.
[[nodiscard]] Status NeedsName(const CLI::Option* option, const std::string& value,
                               const char* what);

}  // namespace host
