#include "frontend/capture/picture_libraries.h"

#include <string>

#ifndef VORLUND_PICTURE_LIBRARIES_LINKED
#include "frontend/base/quote.h"
#include "frontend/platform/shared_library.h"
#endif

namespace host::capture {
namespace {

#ifdef VORLUND_PICTURE_LIBRARIES_LINKED

#define VORLUND_LINKED_FUNCTION(field, function) table.field = &::function;

template <typename Table>
Result<const Table*> Linked(void (*fill)(Table&)) {
  static const Table table = [fill] {
    Table t;
    fill(t);
    return t;
  }();
  return &table;
}

#else

// The library `soname`, its functions found by `fill` (which names the first
// one missing); the same answer on every call.
template <typename Table>
Result<const Table*> Loaded(const char* soname, void (*fill)(void*, Table&, std::string&)) {
  static const Result<const Table*> loaded = [&]() -> Result<const Table*> {
    static Table table;
    const Result<void*> library = LoadSystemLibrary(soname);
    std::string reason = library.ok() ? "" : library.message();
    if (library.ok()) fill(library.value(), table, reason);
    if (!reason.empty()) {
      return Error::Usage(std::string("cannot load ") + soname + ": " + Printable(reason));
    }
    return &table;
  }();
  return loaded;
}

template <typename Function>
void Bind(void* library, const char* name, Function& function, std::string& missing) {
  function = reinterpret_cast<Function>(SharedLibrarySymbol(library, name));
  if (function == nullptr && missing.empty()) missing = std::string("no ") + name + " in it";
}

#define VORLUND_BOUND_FUNCTION(field, function) Bind(library, #function, table.field, missing);

#endif

}  // namespace

#ifdef VORLUND_PICTURE_LIBRARIES_LINKED

Result<const PngLibrary*> LoadPng() {
  return Linked<PngLibrary>(
      [](PngLibrary& table) { VORLUND_PNG_FUNCTIONS(VORLUND_LINKED_FUNCTION) });
}

Result<const GifLibrary*> LoadGif() {
  return Linked<GifLibrary>(
      [](GifLibrary& table) { VORLUND_GIF_FUNCTIONS(VORLUND_LINKED_FUNCTION) });
}

#else

Result<const PngLibrary*> LoadPng() {
  return Loaded<PngLibrary>(VORLUND_PNG_SONAME,
                            [](void* library, PngLibrary& table, std::string& missing) {
                              VORLUND_PNG_FUNCTIONS(VORLUND_BOUND_FUNCTION)
                            });
}

Result<const GifLibrary*> LoadGif() {
  return Loaded<GifLibrary>(VORLUND_GIF_SONAME,
                            [](void* library, GifLibrary& table, std::string& missing) {
                              VORLUND_GIF_FUNCTIONS(VORLUND_BOUND_FUNCTION)
                            });
}

#endif

}  // namespace host::capture
