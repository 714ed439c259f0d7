// Requests that each option accepts but that cannot be met together are
// refused before the run; those that may be meant but will do nothing get a
// warning.
#pragma once

#include <string>

#include "frontend/app/options.h"

namespace host {

struct RequestCheck {
  std::string error;     // one line naming the options, without "vorlund: "; empty: none
  std::string warnings;  // lines for standard error, each "vorlund: ...\n"
};

RequestCheck CheckRequests(const Options& options);

}  // namespace host
