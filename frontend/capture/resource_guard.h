// Memory or a thread that cannot be had while an output is being made (a
// frame buffer, an encoder's tables, a worker thread) fails that output like
// a full disk does: one line naming the cause and exit code 3, the file
// removed, never an abort.
#pragma once

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "frontend/platform/result.h"

namespace host::capture {

// The cause of the exception being handled, as strerror words it.
inline const char* ResourceCause(const std::exception& e) {
  const auto* system = dynamic_cast<const std::system_error*>(&e);
  return std::strerror(system != nullptr ? system->code().value() : ENOMEM);
}

// `step()`, a Status, with a resource failure inside it made an output failure.
template <typename Step>
Status Guarded(Step&& step) {
  try {
    return step();
  } catch (const std::bad_alloc& e) {
    return Status::Output(ResourceCause(e));
  } catch (const std::system_error& e) {
    return Status::Output(ResourceCause(e));
  }
}

}  // namespace host::capture
