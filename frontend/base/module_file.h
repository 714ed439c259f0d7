// A module is checked before it is mapped: the dynamic loader maps its
// segments as the headers say and a file shorter than that would fault
// (SIGBUS) on first use, so a damaged file is refused with a reason instead.
#pragma once

#include <string>

namespace host {

// Whether `path` is a regular file holding a shared object for this machine
// whose program headers, segments and section headers all lie within it. On
// refusal, `error` names the path and the reason.
bool CheckModuleFile(const std::string& path, std::string& error);

}  // namespace host
