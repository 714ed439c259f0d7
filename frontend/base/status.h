// The outcome of a step that has no value of its own: success, or an Error
// (result.h). The name of many call sites; the shape is the one result type.
#pragma once

#include "frontend/base/result.h"

namespace host {

using Status = Result<void>;

}  // namespace host
