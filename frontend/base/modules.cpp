/*
 * Finds, loads and checks modules by name. ModuleTable asks Load for the library, which comes from
 * a cache or from the first module folder that has the file, then calls the module's entry
 * function and compares the header it returns with what the caller expects. Nothing here unloads a
 * library, so a returned table stays mapped for later use.
 */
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

// The module loaded from `name`, or why it cannot be.
Result<const Loaded*> Load(const std::string& name) {
  static std::map<std::string, Loaded> modules;
  // A failed load leaves an entry with a null handle, so the next call for that name searches
  // again. Map nodes do not move, so the returned pointer survives later insertions.
  Loaded& loaded = modules[name];
  if (loaded.handle != nullptr) return &loaded;
  const Result<std::vector<std::string>> folders = ModuleFolders();
  if (!folders.ok()) return folders.error();
  std::string reason;
  for (const std::string& dir : folders.value()) {
    std::string path = dir;
    path += '/';
    path += name;
    path += kModuleSuffix;
    if (!PathExists(path)) continue;
    // The first one found is the one: a damaged module is not passed over
    // for another.
    if (const Status checked = CheckModuleFile(path); !checked.ok()) {
      reason = Printable(path) + ": " + checked.message();
      break;
    }
    const Result<void*> library = LoadSharedLibrary(path);
    if (!library.ok()) {
      reason = Printable(library.message());  // the loader names the path
      break;
    }
    loaded.handle = library.value();
    loaded.path = std::move(path);
    return &loaded;
  }
  // Still empty only when no folder held the file, since a damaged or unloadable one has set its
  // own reason.
  if (reason.empty()) reason = name + kModuleSuffix + " was not found (built without it?)";
  return Error{kExitInternal, reason};
}

}  // namespace

Result<const VorlundModuleHeader*> ModuleTable(const std::string& name, std::uint32_t kind,
                                               std::uint32_t version, std::uint32_t size) {
  const Result<const Loaded*> found = Load(name);
  // Whatever the reason, a module that cannot be had is refused as a bad option.
  if (!found.ok()) return Error::Usage(found.message());
  const Loaded& loaded = *found.value();
  const auto entry = reinterpret_cast<VorlundModuleFunction>(
      SharedLibrarySymbol(loaded.handle, VORLUND_MODULE_ENTRY));
  const VorlundModuleHeader* header = entry != nullptr ? entry() : nullptr;
  const char* refused = nullptr;
  // The order matters: the kind is read only once the magic has matched, and version and size only
  // once the kind has too.
  if (header == nullptr || header->magic != VORLUND_MODULE_MAGIC) {
    refused = "not a module of this program (no " VORLUND_MODULE_ENTRY " table in it)";
  } else if (header->kind != kind) {
    refused = "not a module of this kind (another kind of table in it)";
  }
  if (refused != nullptr) return Error::Usage(Printable(loaded.path) + ": " + refused);
  // The size is compared as well as the version, because LoadModule casts the header to the whole
  // table type.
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
