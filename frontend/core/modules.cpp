#include "frontend/core/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "frontend/core/module_file.h"
#include "frontend/core/quote.h"

namespace host {
namespace {

// The folder of the running executable, from the kernel's record of it; empty
// with the reason in `error` when it cannot be read (no /proc, say).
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

}  // namespace

void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error) {
  static std::map<std::string, void*> loaded;
  void*& handle = loaded[name];
  if (handle == nullptr) {
    const std::string exeDir = ExecutableDir(error);
    if (exeDir.empty()) return nullptr;
    std::string reason;
    for (const std::string& dir : {exeDir, exeDir + "/../lib/vorlund"}) {
      std::string path = dir;
      path += '/';
      path += name;
      path += ".so";
      if (access(path.c_str(), F_OK) != 0) continue;
      // The first one found is the one: a damaged module is not passed over
      // for another.
      if (!CheckModuleFile(path, reason)) break;
      handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle == nullptr) {
        const char* why = dlerror();
        reason = Printable(why != nullptr ? why : path);  // dlerror names the path
      }
      break;
    }
    if (handle == nullptr) {
      error = reason.empty() ? name + ".so was not found (built without it?)" : reason;
      return nullptr;
    }
  }
  void* address = dlsym(handle, symbol);
  if (address == nullptr) error = name + ".so has no " + symbol;
  return address;
}

}  // namespace host
