/*
 * Derives the module folders from the /proc/self/exe link and wraps dlopen, dlsym and access,
 * turning a failed lookup or load into an Error that carries its reason.
 */
#include "frontend/platform/shared_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

Result<std::string> ExecutableDir() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) {
    const int cause = errno;
    return Error{kExitInternal,
                 std::string("cannot find the program's own folder (/proc/self/exe: ") +
                     std::strerror(cause) + "), so no module is loaded",
                 cause};
  }
  // readlink writes no terminating NUL, so n alone marks where the path ends.
  const std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');  // found: the path starts with one
  // A path that fills all 4096 bytes may have been cut short, so it is refused.
  if (static_cast<std::size_t>(n) == path.size() || !exe.starts_with('/')) {
    return Error{kExitInternal,
                 "cannot find the program's own folder (/proc/self/exe is not a usable path), "
                 "so no module is loaded"};
  }
  // "/opt/v/bin/prog" gives "/opt/v/bin"; "/prog" has its slash at 0, where substr would give an
  // empty string, so the root is returned.
  return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

Result<std::vector<std::string>> ModuleFolders() {
  const Result<std::string> dir = ExecutableDir();
  if (!dir.ok()) return dir.error();
  return std::vector<std::string>{dir.value(), dir.value() + "/../lib/vorlund"};
}

Result<void*> LoadSharedLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror clears its message once read, so it is called a single time and the pointer kept.
    const char* why = dlerror();
    return Error{kExitInternal, why != nullptr ? why : path};  // dlerror names the path
  }
  return library;
}

Result<void*> LoadSystemLibrary(const std::string& soname) {
  // A name without a slash: dlopen searches as for a linked library.
  return LoadSharedLibrary(soname);
}

void* SharedLibrarySymbol(void* library, const char* symbol) {
  return dlsym(library, symbol);
}

bool PathExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace host
