// The outcome of something that can fail, on every floor below the top level:
// a value, or an Error, which carries a one-line message (without the
// "vorlund: " prefix) and the exit code the top ends with, and, when the
// system said why, its errno value. Nothing below the top prints or exits; a
// Result must be looked at ([[nodiscard]]). It takes no exceptions, so the page
// uses it too. It lives with the platform, the lowest floor that fails, so
// that the platform, the base, the rooms and the top share this one type.
//
// The one place the program's stack is unwound instead is the end of a native
// run (base/run_end.h): a part or the host that ends the run from within the
// emulated program's call unwinds to the run loop, since the program itself
// has no way to return an error to.
#pragma once

#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "frontend/platform/exit_codes.h"

namespace host {

struct Error {
  int exitCode = kExitInternal;
  std::string message;
  // The errno value the system gave (the same on every system), or 0.
  int cause = 0;

  // The command line asks for what cannot be: exit 2.
  static Error Usage(std::string message) { return {kExitUsage, std::move(message)}; }
  // A file could not be made or written: exit 3.
  static Error Output(std::string message) { return {kExitOutput, std::move(message)}; }
  // No display to show the flight on: exit 4.
  static Error NoDisplay(std::string message) { return {kExitNoDisplay, std::move(message)}; }
  // What the system said (errno `cause`), as it says it: "Permission denied".
  static Error System(int cause, int exitCode = kExitOutput) {
    return {exitCode, std::strerror(cause), cause};
  }
  // The same failure with `prefix` before its message ("--record x.gif: ...").
  Error Prefixed(std::string_view prefix) const {
    Error error = *this;
    error.message.insert(0, prefix);
    return error;
  }
};

template <typename T>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_default_constructible_v<T> : value_(std::in_place) {}
  Result(T value) : value_(std::move(value)) {}
  Result(Error error) : error_(std::move(error)) {}

  bool ok() const { return value_.has_value(); }
  // Only when ok().
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  // The value, or `fallback` on failure.
  T value_or(T fallback) const { return ok() ? value() : std::move(fallback); }
  // Only when not ok().
  const Error& error() const { return error_; }
  const std::string& message() const { return error().message; }
  int exitCode() const { return error().exitCode; }
  int cause() const { return error().cause; }

 private:
  std::optional<T> value_;  // empty on failure
  Error error_;
};

// Success without a value, or an Error.
template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;  // success
  Result(Error error) : failed_(true), error_(std::move(error)) {}
  static Result Usage(std::string message) { return Error::Usage(std::move(message)); }
  static Result Output(std::string message) { return Error::Output(std::move(message)); }

  bool ok() const { return !failed_; }
  const Error& error() const { return error_; }
  const std::string& message() const { return error_.message; }
  int exitCode() const { return error_.exitCode; }
  int cause() const { return error_.cause; }
  // The same failure with `prefix` before its message; success stays success.
  Result Prefixed(std::string_view prefix) const {
    return failed_ ? Result(error_.Prefixed(prefix)) : Result();
  }

 private:
  bool failed_ = false;
  Error error_;
};

// The outcome of a step that has no value of its own.
using Status = Result<void>;

}  // namespace host
