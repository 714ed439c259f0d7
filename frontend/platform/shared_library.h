// Shared libraries loaded at run time: the operating system's side of the
// modules (base/modules.h decides which files may be loaded).
#pragma once

#include <string>
#include <vector>

namespace host {

// The folder of the running executable, from the kernel's record of it; empty
// with the reason in `error` when it cannot be read (no /proc, say).
std::string ExecutableDir(std::string& error);

// The folders modules are loaded from, in order: the executable's own, and
// on Linux ../lib/vorlund beside it (an installed program's private
// folder); empty with the reason in `error` when the executable's own folder
// cannot be found.
std::vector<std::string> ModuleFolders(std::string& error);

// A module's file name is its name and this.
#ifdef _WIN32
inline constexpr char kModuleSuffix[] = ".dll";
#else
inline constexpr char kModuleSuffix[] = ".so";
#endif

// Loads the shared library at `path`, its symbols resolved now and kept to
// itself; nullptr with the loader's one-line reason in `error`.
void* LoadSharedLibrary(const std::string& path, std::string& error);

// The address of `symbol` in a library LoadSharedLibrary returned, or nullptr.
void* SharedLibrarySymbol(void* library, const char* symbol);

// Whether `path` names something that exists.
bool PathExists(const std::string& path);

}  // namespace host
