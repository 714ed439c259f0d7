/*
 * Finds a module's shared library, checks the file and loads it with dlopen. ModuleTable and
 * ModuleSymbol both go through Load, which keeps the handle by name until the process ends, so a
 * later request neither searches nor loads again. ModuleTable hands out the module's table only
 * when magic, kind, version and size all agree. A failure gives nullptr with its reason in
 * `error`.
 */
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
  // readlink adds no terminating null and cuts a long path silently, so the string takes its
  // length from n, and a result that fills the whole buffer is refused below as possibly cut.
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
  // /usr/bin/vorlund gives /usr/bin; an executable in the root gives "/", since Load takes an
  // empty string as failure.
  return slash == 0 ? "/" : exe.substr(0, slash);
}

struct Loaded {
  void* handle = nullptr;
  std::string path;
};

// The module loaded from `name`; no handle, with the reason in `error`, when
// it cannot be.
const Loaded& Load(const std::string& name, std::string& error) {
  static std::map<std::string, Loaded> modules;
  // A failed load leaves an entry with a null handle, so the next call for that name tries again.
  // References into a std::map survive later insertions, so the one returned stays valid.
  Loaded& loaded = modules[name];
  if (loaded.handle != nullptr) return loaded;
  const std::string exeDir = ExecutableDir(error);
  if (exeDir.empty()) return loaded;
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
    // RTLD_NOW makes an unresolved function fail here instead of at its first call; RTLD_LOCAL
    // keeps the module's symbols from resolving those of libraries loaded later.
    loaded.handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.handle == nullptr) {
      const char* why = dlerror();
      reason = Printable(why != nullptr ? why : path);  // dlerror names the path
    }
    loaded.path = std::move(path);
    break;
  }
  if (loaded.handle == nullptr) {
    error = reason.empty() ? name + ".so was not found (built without it?)" : reason;
  }
  return loaded;
}

}  // namespace

const VorlundModuleHeader* ModuleTable(const std::string& name, std::uint32_t kind,
                                       std::uint32_t version, std::uint32_t size,
                                       std::string& error) {
  const Loaded& loaded = Load(name, error);
  if (loaded.handle == nullptr) return nullptr;
  const auto entry =
      reinterpret_cast<VorlundModuleFunction>(dlsym(loaded.handle, VORLUND_MODULE_ENTRY));
  const VorlundModuleHeader* header = entry != nullptr ? entry() : nullptr;
  const char* refused = nullptr;
  // The magic is tested before any other field, as without it the rest cannot be read as a header.
  if (header == nullptr || header->magic != VORLUND_MODULE_MAGIC) {
    refused = "not a module of this program (no " VORLUND_MODULE_ENTRY " table in it)";
  } else if (header->kind != kind) {
    refused = "not a module of this kind (another kind of table in it)";
  }
  if (refused != nullptr) {
    error = Printable(loaded.path) + ": " + refused;
    return nullptr;
  }
  // Both must match exactly: a table of 64 bytes is refused where 72 are expected, even under the
  // same version number.
  if (header->version != version || header->size != size) {
    error = Printable(loaded.path) +
            ": built for another version of the program (module interface " +
            std::to_string(header->version) + ", a table of " + std::to_string(header->size) +
            " bytes; this program's is " + std::to_string(version) + ", " + std::to_string(size) +
            " bytes)";
    return nullptr;
  }
  return header;
}

void* ModuleSymbol(const std::string& name, const char* symbol, std::string& error) {
  const Loaded& loaded = Load(name, error);
  if (loaded.handle == nullptr) return nullptr;
  void* address = dlsym(loaded.handle, symbol);
  if (address == nullptr) error = name + ".so has no " + symbol;
  return address;
}

}  // namespace host
