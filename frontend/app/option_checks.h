// Requests that each option accepts but that cannot be met together are
// refused before the run; those that may be meant but will do nothing get a
// warning.
#pragma once

#include <string>

#include "frontend/app/options.h"
#include "frontend/platform/result.h"

namespace host {

// The warnings, lines for standard error, each "vorlund: ...\n" (empty:
// none); or the usage error of the first request that cannot be met.
Result<std::string> CheckRequests(const Options& options);

}  // namespace host
