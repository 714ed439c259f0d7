// Files on Windows. The safe create is CreateFileW with CREATE_NEW under a
// random name (it fails on anything already there, a reparse point
// included, and never follows one); a file gets its final name with
// MoveFileExW, without MOVEFILE_REPLACE_EXISTING where nothing may be
// replaced. Files are shared for reading and deleting only, so that another
// run in the same folder can neither write into ours nor stop its rename.
// The C runtime's file numbers wrap the handles, so that the rooms above keep
// one kind of file number on every system.
#include "frontend/platform/files.h"

// windows.h first: the other system headers need its types.
#include "frontend/platform/windows/wide.h"
// (then)
#include <bcrypt.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

namespace host {
namespace {

int LastErrno() {
  return windows::ErrnoOf(GetLastError());
}

// ".vl-" and ten of 32 letters and digits (50 random bits) and ".tmp".
int RandomName(std::string& name) {
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
  static_assert(sizeof kAlphabet == 33);
  unsigned char bytes[10];
  if (BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    return EIO;
  }
  name = ".vl-";
  for (const unsigned char b : bytes) name += kAlphabet[b & 31u];
  name += ".tmp";
  return 0;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

// Names Windows keeps for devices in every folder (NUL, CON, COM1, ...), with
// or without an extension.
bool IsDeviceName(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const std::string_view name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"}) {
    if (base == name) return true;
  }
  return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) &&
         base[3] >= '1' && base[3] <= '9';
}

// Windows says "path not found" where a file stands in for a folder on the
// way; POSIX says ENOTDIR, and so do the messages.
int PathErrno(const std::string& path, int error) {
  if (error != ENOENT) return error;
  std::string parent = path;
  for (;;) {
    const std::size_t slash = parent.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0) return error;
    parent.resize(slash);
    if (parent.empty() || parent.back() == ':') return error;
    const DWORD attributes = GetFileAttributesW(windows::WidePath(parent).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) continue;
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? error : ENOTDIR;
  }
}

}  // namespace

Result<TemporaryFile> CreateTemporaryFile(const std::string& dir) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name;
    if (const int error = RandomName(name); error != 0) return Error::System(error);
    std::string candidate = dir;
    candidate += '/';
    candidate += name;
    const HANDLE file =
        CreateFileW(windows::WidePath(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      const int error = LastErrno();
      if (error == EEXIST) continue;
      return Error::System(PathErrno(candidate, error));
    }
    if (GetFileType(file) != FILE_TYPE_DISK) {
      CloseHandle(file);
      return Error::Output("not a regular file");
    }
    const int opened = _open_osfhandle(reinterpret_cast<std::intptr_t>(file), _O_RDWR | _O_BINARY);
    if (opened < 0) {
      CloseHandle(file);
      DeleteFileW(windows::WidePath(candidate).c_str());
      return Error::System(EMFILE);
    }
    return TemporaryFile{std::move(candidate), opened};
  }
  return Error::System(EEXIST);
}

Status WriteFileAll(int fd, const void* data, std::size_t size) {
  const HANDLE file = HandleOf(fd);
  if (file == INVALID_HANDLE_VALUE) return Error::System(EBADF);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(file, bytes, chunk, &n, nullptr)) return Error::System(LastErrno());
    if (n == 0) return Error::System(EIO);
    bytes += n;
    size -= n;
  }
  return {};
}

// By position: the file's own position moves too on Windows, so a file is
// either written in order or by position, never both.
Status WriteFileAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
  const HANDLE file = HandleOf(fd);
  if (file == INVALID_HANDLE_VALUE) return Error::System(EBADF);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
    if (!WriteFile(file, bytes, chunk, &n, &at)) return Error::System(LastErrno());
    if (n == 0) return Error::System(EIO);
    bytes += n;
    offset += n;
    size -= n;
  }
  return {};
}

Result<std::size_t> ReadFileAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  const HANDLE file = HandleOf(fd);
  if (file == INVALID_HANDLE_VALUE) return Error::System(EBADF);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD n = 0;
  const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
  if (!ReadFile(file, data, chunk, &n, &at)) {
    if (GetLastError() != ERROR_HANDLE_EOF) return Error::System(LastErrno());
    n = 0;
  }
  return std::size_t{n};
}

Result<std::uint64_t> FileSize(int fd) {
  LARGE_INTEGER value{};
  if (!GetFileSizeEx(HandleOf(fd), &value)) return Error::System(LastErrno());
  return static_cast<std::uint64_t>(value.QuadPart);
}

Status CloseFile(int fd) {
  if (_close(fd) != 0) return Error::System(errno);
  return {};
}

Status RenameReplacing(const std::string& from, const std::string& to) {
  if (IsDeviceName(to)) return Error::System(EACCES);
  if (!MoveFileExW(windows::WidePath(from).c_str(), windows::WidePath(to).c_str(),
                   MOVEFILE_REPLACE_EXISTING)) {
    return Error::System(LastErrno());
  }
  return {};
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  if (IsDeviceName(to)) return Error::System(EEXIST);
  if (!MoveFileExW(windows::WidePath(from).c_str(), windows::WidePath(to).c_str(), 0)) {
    return Error::System(LastErrno());
  }
  return {};
}

void RemoveFile(const std::string& path) {
  DeleteFileW(windows::WidePath(path).c_str());
}

Result<PathKind> KindOf(const std::string& path) {
  if (IsDeviceName(path)) return PathKind::kOther;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(windows::WidePath(path).c_str(), GetFileExInfoStandard, &data)) {
    const int error = PathErrno(path, LastErrno());
    if (error == ENOENT) return PathKind::kMissing;
    return Error::System(error);
  }
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return PathKind::kFolder;
  if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return PathKind::kOther;
  return PathKind::kFile;
}

Status MakeFolder(const std::string& path) {
  if (!CreateDirectoryW(windows::WidePath(path).c_str(), nullptr)) {
    return Error::System(PathErrno(path, LastErrno()));
  }
  return {};
}

std::string PicturesFolder(std::string& source) {
  wchar_t* wide = nullptr;
  std::string dir;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Pictures, 0, nullptr, &wide)) && wide != nullptr) {
    dir = windows::Utf8(wide);
  }
  CoTaskMemFree(wide);
  if (dir.empty() || KindOf(dir).value_or(PathKind::kMissing) != PathKind::kFolder) return "";
  source = "the Pictures folder";
  return dir;
}

}  // namespace host
