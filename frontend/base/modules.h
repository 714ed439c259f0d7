// Front ends that need large libraries (SDL for the window, FFmpeg for video)
// live in modules loaded only when asked for, so a headless run maps none of
// those libraries. Modules are code, so they come only from the program's own
// folder (a build tree) or ../lib/vorlund beside it (an install), never from
// the current folder or a folder named by the environment; when the program's
// own folder cannot be found, no module is loaded.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/platform/module_table.h"
#include "frontend/platform/result.h"

namespace host {

// The table of module `name` (such as "vorlund-window"), loading it on first
// use and checking that it is a table of `kind` at `version`, `size` bytes
// long; a usage error (exit 2) with a one-line reason naming the file when
// the module is missing, damaged, no module of this program's, or built
// against another interface.
Result<const VorlundModuleHeader*> ModuleTable(const std::string& name, std::uint32_t kind,
                                               std::uint32_t version, std::uint32_t size);

// The same for a table type that starts with its header.
template <typename Table>
Result<const Table*> LoadModule(const std::string& name, std::uint32_t kind,
                                std::uint32_t version) {
  Result<const VorlundModuleHeader*> header =
      ModuleTable(name, kind, version, static_cast<std::uint32_t>(sizeof(Table)));
  if (!header.ok()) return header.error();
  return reinterpret_cast<const Table*>(header.value());
}

}  // namespace host
