// Front ends that need large libraries (SDL for the window, FFmpeg for video)
// live in modules loaded only when asked for, so a headless run maps none of
// those libraries. A module is looked for in $VORLUND_MODULE_DIR, beside the
// executable (a build tree), then in ../lib/vorlund beside it (an install).
#pragma once

#include <string>

namespace host {

// The address of `symbol` in module `name` (such as "vorlund-window"), loading
// it on first use; nullptr with a one-line reason in `error` when it cannot be.
void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error);

}  // namespace host
