// Modules on Windows: loaded by their full path only, and what they import
// only from their own folder and the system's, never from the current
// folder or PATH, where anyone may have planted a DLL of the same name.
#include "frontend/platform/shared_library.h"

#include "frontend/platform/windows/wide.h"

namespace host {

Result<std::string> ExecutableDir() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) {
      return Error{kExitInternal, "cannot find the program's own folder (" +
                                      windows::ErrorText(GetLastError()) +
                                      "), so no module is loaded"};
    }
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  if (slash == std::wstring::npos) {
    return Error{kExitInternal,
                 "cannot find the program's own folder (its path has no folder), so no module "
                 "is loaded"};
  }
  return windows::Utf8(path.substr(0, slash));
}

Result<std::vector<std::string>> ModuleFolders() {
  Result<std::string> dir = ExecutableDir();
  if (!dir.ok()) return dir.error();
  return std::vector<std::string>{std::move(dir.value())};
}

Result<void*> LoadSharedLibrary(const std::string& path) {
  // Only a full path: LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR needs one, and a bare
  // name would be searched for.
  const std::wstring wide = windows::WidePath(path);
  HMODULE library = LoadLibraryExW(wide.c_str(), nullptr,
                                   LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (library == nullptr)
    return Error{kExitInternal, path + ": " + windows::ErrorText(GetLastError())};
  return reinterpret_cast<void*>(library);
}

void* SharedLibrarySymbol(void* library, const char* symbol) {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), symbol));
}

bool PathExists(const std::string& path) {
  return GetFileAttributesW(windows::WidePath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace host
