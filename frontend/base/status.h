// The outcome of something that can fail below the top level: success, or a
// one-line message (without the "vorlund: " prefix) and the kind of failure,
// which the top maps to an exit code. Nothing below the top prints.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "frontend/base/exit_codes.h"

namespace host {

enum class FailureKind {
  kUsage,   // the command line asks for what cannot be: kExitUsage
  kOutput,  // a file could not be made or written: kExitOutput
};

class [[nodiscard]] Status {
 public:
  Status() = default;  // success
  static Status Usage(std::string message) { return {FailureKind::kUsage, std::move(message)}; }
  static Status Output(std::string message) { return {FailureKind::kOutput, std::move(message)}; }

  bool ok() const { return !failed_; }
  FailureKind kind() const { return kind_; }
  const std::string& message() const { return message_; }
  // The same failure with `prefix` before its message ("--record x.gif: ...").
  Status Prefixed(std::string_view prefix) const {
    Status status = *this;
    status.message_.insert(0, prefix);
    return status;
  }
  int exitCode() const { return kind_ == FailureKind::kUsage ? kExitUsage : kExitOutput; }

 private:
  Status(FailureKind kind, std::string message)
      : failed_(true), kind_(kind), message_(std::move(message)) {}
  bool failed_ = false;
  FailureKind kind_ = FailureKind::kOutput;
  std::string message_;
};

}  // namespace host
