/*
 * Wraps the POSIX file calls that writing an output needs, and turns a failing call's errno into
 * an Error. A new file starts under a random temporary name, is filled through its descriptor,
 * closed, and then renamed to its final name. The calls share no state: the descriptor and path in
 * TemporaryFile carry the work from one step to the next, and closing or removing them is up to
 * the caller once creation has succeeded. The rest tells what a path is, makes folders and looks
 * up the user's pictures folder.
 */
#include "frontend/platform/files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace host {
namespace {

// ".vl-" and ten of 32 letters and digits (50 random bits) and ".tmp".
int RandomName(std::string& name) {
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
  // 32 characters and the terminating NUL, so an index masked with 31 never reaches the NUL.
  static_assert(sizeof kAlphabet == 33);
  unsigned char bytes[10];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes without an error would repeat the loop for ever, so it counts as EIO.
    if (n <= 0) return n < 0 ? errno : EIO;
    got += static_cast<std::size_t>(n);
  }
  name = ".vl-";
  // 256 is a multiple of 32, so the low five bits pick every character equally often: byte 227
  // gives 227 & 31 = 3, the letter d.
  for (const unsigned char b : bytes) name += kAlphabet[b & 31u];
  name += ".tmp";
  return 0;
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file, with $HOME expanded.
std::string PicturesDirFromUserDirs(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    // The key must be the first thing after the blanks, which also passes over lines commented out
    // with #.
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"') {
      // For "$HOME/Pics" in quotes the closing quote is at index 11, so 10 characters are kept
      // from index 1; with no closing quote the rest of the line is taken.
      const std::size_t end = value.find('"', 1);
      value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    if (value.rfind("$HOME", 0) == 0) value.replace(0, 5, home);
    return value;
  }
  return {};
}

}  // namespace

Result<TemporaryFile> CreateTemporaryFile(const std::string& dir) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name;
    if (const int error = RandomName(name); error != 0) return Error::System(error);
    std::string candidate = dir;
    candidate += '/';
    candidate += name;
    // Exclusive: never a file that is there already, whatever it is, and
    // never through a symlink; non-blocking, so that nothing can make the
    // open wait.
    const int opened = ::open(
        candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (opened < 0) {
      // The name is taken: draw another. Any other failure would meet the next name too, so it
      // ends the loop at once.
      if (errno == EEXIST) continue;
      return Error::System(errno);
    }
    struct stat info {};
    if (fstat(opened, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(opened);
      return Error::Output("not a regular file");
    }
    // Non-blocking mode was wanted for the open alone; the caller gets a descriptor with the flag
    // cleared.
    const int flags = fcntl(opened, F_GETFL);
    if (flags < 0 || fcntl(opened, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      // Saved first, because close and unlink may overwrite errno.
      const int error = errno;
      ::close(opened);
      unlink(candidate.c_str());
      return Error::System(error);
    }
    return TemporaryFile{std::move(candidate), opened};
  }
  return Error::System(EEXIST);
}

Status WriteFileAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // A write may take only part: of 10 bytes it takes 4, and the next round offers the remaining 6.
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error::System(errno);
    }
    if (n == 0) return Error::System(EIO);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Status WriteFileAt(int fd, std::uint64_t offset, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = pwrite(fd, bytes, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::System(errno);
    if (n == 0) return Error::System(EIO);
    bytes += n;
    // pwrite leaves the file position alone, so the offset has to advance together with the data
    // pointer.
    offset += static_cast<std::uint64_t>(n);
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Result<std::size_t> ReadFileAt(int fd, std::uint64_t offset, void* data, std::size_t size) {
  for (;;) {
    const ssize_t n = pread(fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Error::System(errno);
    // One successful pread is enough here, so the count can be below `size` before the end of the
    // file; a caller that needs all the bytes must ask again.
    return static_cast<std::size_t>(n);
  }
}

Result<std::uint64_t> FileSize(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return Error::System(errno);
  return static_cast<std::uint64_t>(info.st_size);
}

Status CloseFile(int fd) {
  // On Linux the descriptor is gone even when close reports EINTR, so this counts as closed; a
  // second close could hit a descriptor opened since.
  if (::close(fd) != 0 && errno != EINTR) return Error::System(errno);
  return {};
}

Status RenameReplacing(const std::string& from, const std::string& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return Error::System(errno);
  return {};
}

Status RenameNoReplace(const std::string& from, const std::string& to) {
  // The kernel checks for the name and renames in one step, so no other process can slip a file in
  // between.
  int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
  if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
    // A file system without RENAME_NOREPLACE: a hard link fails on an
    // existing name too.
    result = link(from.c_str(), to.c_str());
    // The file already has its final name, so a failed unlink only leaves the old name behind and
    // is not reported. If link fails instead, its errno is what the caller gets.
    if (result == 0) unlink(from.c_str());
  }
  if (result != 0) return Error::System(errno);
  return {};
}

void RemoveFile(const std::string& path) {
  unlink(path.c_str());
}

Result<PathKind> KindOf(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    // stat follows symlinks, so a link to a folder counts as a folder and a link whose target is
    // gone as missing.
    if (errno == ENOENT) return PathKind::kMissing;
    return Error::System(errno);
  }
  if (S_ISDIR(info.st_mode)) return PathKind::kFolder;
  return S_ISREG(info.st_mode) ? PathKind::kFile : PathKind::kOther;
}

Status MakeFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0777) != 0) return Error::System(errno);
  return {};
}

std::string PicturesFolder(std::string& source) {
  // As the XDG rules say: a path that is not absolute is ignored, and a
  // folder that is named but missing is made by the caller.
  if (const char* dir = std::getenv("XDG_PICTURES_DIR"); dir != nullptr && *dir == '/') {
    source = "$XDG_PICTURES_DIR";
    return dir;
  }
  const char* homeEnv = std::getenv("HOME");
  const std::string home = homeEnv != nullptr ? homeEnv : "";
  std::string config;
  // XDG_CONFIG_HOME goes before HOME, and a relative value falls back to HOME as if it were unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else if (!home.empty()) {
    config = home + "/.config";
  }
  if (!config.empty()) {
    std::string dir = PicturesDirFromUserDirs(config + "/user-dirs.dirs", home);
    // A relative entry such as Pictures is dropped, and `source` is then left as the caller had
    // it.
    if (!dir.empty() && dir.front() == '/') {
      source = "XDG_PICTURES_DIR in " + config + "/user-dirs.dirs";
      return dir;
    }
  }
  return "";
}

}  // namespace host
