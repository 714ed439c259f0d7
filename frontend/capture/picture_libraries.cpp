/*
 * Fills one table of function pointers for each picture library and hands out a pointer to it that
 * stays valid after the call. The function lists are expanded with a macro that suits the build:
 * one takes linked addresses, the other looks each name up in the loaded library and stops at the
 * first one missing. Either way the outcome sits in a function-local static, so the work is done
 * once, even when threads race to the first call.
 */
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
  // One static exists per Table type, so only the first call's `fill` ever runs.
  static const Table table = [fill] {
    Table t;
    fill(t);
    return t;
  }();
  return &table;
}

#else

// The library `soname`, its functions found by `fill` (whose failure names
// the first one missing); the same answer on every call.
template <typename Table>
Result<const Table*> Loaded(const char* soname, Status (*fill)(void*, Table&)) {
  // Keyed by Table alone: a later call's `soname` and `fill` are ignored, and a failure is kept
  // too, never retried.
  static const Result<const Table*> loaded = [&]() -> Result<const Table*> {
    // Static, so that its address outlives the lambda; a table left half filled by a failure is
    // never handed out.
    static Table table;
    const Result<void*> library = LoadSystemLibrary(soname);
    const Status bound = library.ok() ? fill(library.value(), table) : Status(library.error());
    if (!bound.ok()) {
      return Error::Usage(std::string("cannot load ") + soname + ": " + Printable(bound.message()));
    }
    return &table;
  }();
  return loaded;
}

// `function` found as `name` in `library`, or the failure saying it is not there.
template <typename Function>
Status Bind(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(SharedLibrarySymbol(library, name));
  if (function == nullptr) return Error::Usage(std::string("no ") + name + " in it");
  return {};
}

// Needs `library` and `table` in scope and returns from the function around it: (open, EGifOpen)
// looks up "EGifOpen" and stores it in table.open.
#define VORLUND_BOUND_FUNCTION(field, function) \
  if (Status bound = Bind(library, #function, table.field); !bound.ok()) return bound;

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
  return Loaded<PngLibrary>(VORLUND_PNG_SONAME, [](void* library, PngLibrary& table) -> Status {
    VORLUND_PNG_FUNCTIONS(VORLUND_BOUND_FUNCTION)
    return {};
  });
}

Result<const GifLibrary*> LoadGif() {
  return Loaded<GifLibrary>(VORLUND_GIF_SONAME, [](void* library, GifLibrary& table) -> Status {
    VORLUND_GIF_FUNCTIONS(VORLUND_BOUND_FUNCTION)
    return {};
  });
}

#endif

}  // namespace host::capture
