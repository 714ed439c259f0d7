#include "frontend/platform/shared_library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

std::string ExecutableDir(std::string& error) {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n < 0) {
    error = std::string("cannot find the program's own folder (/proc/self/exe: ") +
            std::strerror(errno) + "), so no module is loaded";
    return "";
  }
  const std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');  // found: the path starts with one
  if (static_cast<std::size_t>(n) == path.size() || !exe.starts_with('/')) {
    error =
        "cannot find the program's own folder (/proc/self/exe is not a usable path), so no "
        "module is loaded";
    return "";
  }
  return slash == 0 ? "/" : exe.substr(0, slash);
}

std::vector<std::string> ModuleFolders(std::string& error) {
  const std::string dir = ExecutableDir(error);
  if (dir.empty()) return {};
  return {dir, dir + "/../lib/vorlund"};
}

void* LoadSharedLibrary(const std::string& path, std::string& error) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    error = why != nullptr ? why : path;  // dlerror names the path
  }
  return library;
}

void* SharedLibrarySymbol(void* library, const char* symbol) {
  return dlsym(library, symbol);
}

bool PathExists(const std::string& path) {
  return access(path.c_str(), F_OK) == 0;
}

}  // namespace host
