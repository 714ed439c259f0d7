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

#include "frontend/base/status.h"

namespace host {

// An option that takes a value, given once; `text` holds it.
CLI::Option* AddValue(CLI::App& group, const char* name, std::string& text);
// A flag takes no value: "--headless=no" is a mistake, not a way to turn it off.
CLI::Option* AddFlag(CLI::App& group, const char* name, bool& value);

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
