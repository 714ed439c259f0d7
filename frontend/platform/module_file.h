// A module is checked before it is mapped: the dynamic loader maps its
// segments as the headers say and a file shorter than that would fault
// (SIGBUS, or an in-page error on Windows) on first use, so a damaged file is refused with a reason
// instead.
#pragma once

#include <string>

#include "frontend/platform/result.h"

namespace host {

// Succeeds when `path` is a regular file holding a shared object for this
// machine whose headers and the parts they point to all lie within it (ELF:
// program headers, segments and section headers; Windows' PE: the headers and
// sections); otherwise the failure says why not, without the path.
Status CheckModuleFile(const std::string& path);

}  // namespace host
