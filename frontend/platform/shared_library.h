// Shared libraries loaded at run time: the operating system's side of the
// modules (base/modules.h decides which files may be loaded).
#pragma once

#include <string>
#include <vector>

#include "frontend/platform/result.h"

namespace host {

// The folder of the running executable, from the kernel's record of it; a
// failure names the reason it cannot be read (no /proc, say).
Result<std::string> ExecutableDir();

// The folders modules are loaded from, in order: the executable's own, and
// on Linux ../lib/vorlund beside it (an installed program's private
// folder); a failure when the executable's own folder cannot be found.
Result<std::vector<std::string>> ModuleFolders();

// A module's file name is its name and this.
#ifdef _WIN32
inline constexpr char kModuleSuffix[] = ".dll";
#else
inline constexpr char kModuleSuffix[] = ".so";
#endif

// Loads the shared library at `path`, its symbols resolved now and kept to
// itself; a failure carries the loader's one-line reason, which names the path.
Result<void*> LoadSharedLibrary(const std::string& path);

#ifndef _WIN32
// Loads a library of the system by its soname ("libpng16.so.16"), searched for
// as the dynamic loader searches for the libraries a program links, its
// symbols resolved now and kept to itself; a failure carries the loader's
// one-line reason.
Result<void*> LoadSystemLibrary(const std::string& soname);
#endif

// The address of `symbol` in a library LoadSharedLibrary returned, or nullptr.
void* SharedLibrarySymbol(void* library, const char* symbol);

// Whether `path` names something that exists.
bool PathExists(const std::string& path);

}  // namespace host
