#include "frontend/base/modules.h"

#include <map>
#include <vector>

#include "frontend/base/quote.h"
#include "frontend/platform/module_file.h"
#include "frontend/platform/shared_library.h"

namespace host {
namespace {

struct Loaded {
  void* handle = nullptr;
  std::string path;
};

// The module loaded from `name`; no handle, with the reason in `error`, when
// it cannot be.
const Loaded& Load(const std::string& name, std::string& error) {
  static std::map<std::string, Loaded> modules;
  Loaded& loaded = modules[name];
  if (loaded.handle != nullptr) return loaded;
  const std::vector<std::string> folders = ModuleFolders(error);
  if (folders.empty()) return loaded;
  std::string reason;
  for (const std::string& dir : folders) {
    std::string path = dir;
    path += '/';
    path += name;
    path += kModuleSuffix;
    if (!PathExists(path)) continue;
    // The first one found is the one: a damaged module is not passed over
    // for another.
    if (const std::string problem = ModuleFileProblem(path); !problem.empty()) {
      reason = Printable(path) + ": " + problem;
      break;
    }
    loaded.handle = LoadSharedLibrary(path, reason);
    if (loaded.handle == nullptr) reason = Printable(reason);  // the loader names the path
    loaded.path = std::move(path);
    break;
  }
  if (loaded.handle == nullptr) {
    error = reason.empty() ? name + kModuleSuffix + " was not found (built without it?)" : reason;
  }
  return loaded;
}

}  // namespace

Result<const VorlundModuleHeader*> ModuleTable(const std::string& name, std::uint32_t kind,
                                               std::uint32_t version, std::uint32_t size) {
  std::string error;
  const Loaded& loaded = Load(name, error);
  if (loaded.handle == nullptr) return Error::Usage(error);
  const auto entry = reinterpret_cast<VorlundModuleFunction>(
      SharedLibrarySymbol(loaded.handle, VORLUND_MODULE_ENTRY));
  const VorlundModuleHeader* header = entry != nullptr ? entry() : nullptr;
  const char* refused = nullptr;
  if (header == nullptr || header->magic != VORLUND_MODULE_MAGIC) {
    refused = "not a module of this program (no " VORLUND_MODULE_ENTRY " table in it)";
  } else if (header->kind != kind) {
    refused = "not a module of this kind (another kind of table in it)";
  }
  if (refused != nullptr) return Error::Usage(Printable(loaded.path) + ": " + refused);
  if (header->version != version || header->size != size) {
    return Error::Usage(Printable(loaded.path) +
                        ": built for another version of the program (module interface " +
                        std::to_string(header->version) + ", a table of " +
                        std::to_string(header->size) + " bytes; this program's is " +
                        std::to_string(version) + ", " + std::to_string(size) + " bytes)");
  }
  return header;
}

}  // namespace host
