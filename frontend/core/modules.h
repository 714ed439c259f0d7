// Front ends that need large libraries (SDL for the window, FFmpeg for video)
// live in modules loaded only when asked for, so a headless run maps none of
// those libraries. Modules are code, so they come only from the program's own
// folder (a build tree) or ../lib/vorlund beside it (an install), never from
// the current folder or a folder named by the environment; when the program's
// own folder cannot be found, no module is loaded.
#pragma once

#include <string>

namespace host {

// The address of `symbol` in module `name` (such as "vorlund-window"), loading
// it on first use; nullptr with a one-line reason in `error` when it cannot be.
void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error);

}  // namespace host
