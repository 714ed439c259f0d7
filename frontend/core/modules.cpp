#include "frontend/core/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace host {
namespace {

std::string ExecutableDir() {
  std::vector<char> path(4096);
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (n <= 0) return ".";
  std::string exe(path.data(), static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash);
}

std::vector<std::string> SearchDirs() {
  std::vector<std::string> dirs;
  if (const char* dir = std::getenv("VORLUND_MODULE_DIR"); dir != nullptr && *dir != '\0') {
    dirs.emplace_back(dir);
  }
  const std::string exeDir = ExecutableDir();
  dirs.push_back(exeDir);
  dirs.push_back(exeDir + "/../lib/vorlund");
  return dirs;
}

}  // namespace

void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error) {
  static std::map<std::string, void*> loaded;
  void*& handle = loaded[name];
  if (handle == nullptr) {
    std::string reasons;
    for (const std::string& dir : SearchDirs()) {
      const std::string path = dir + "/" + name + ".so";
      if (access(path.c_str(), F_OK) != 0) continue;
      handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (handle != nullptr) break;
      const char* why = dlerror();
      reasons = why != nullptr ? why : path;
    }
    if (handle == nullptr) {
      error = reasons.empty() ? name + ".so was not found (built without it?)" : reasons;
      return nullptr;
    }
  }
  void* address = dlsym(handle, symbol);
  if (address == nullptr) error = name + ".so has no " + symbol;
  return address;
}

}  // namespace host
