#include "frontend/capture/output_files.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <utility>

#include "frontend/base/quote.h"

namespace host {
namespace {

Status Cause(int error) {
  return Status::Output(std::strerror(error));
}

// ".vl-" and ten of 32 letters and digits (50 random bits) and ".tmp".
bool RandomName(std::string& name) {
  static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
  static_assert(sizeof kAlphabet == 33);
  unsigned char bytes[10];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  name = ".vl-";
  for (const unsigned char b : bytes) name += kAlphabet[b & 31u];
  name += ".tmp";
  return true;
}

bool IsDir(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file, with $HOME expanded.
std::string PicturesDirFromUserDirs(const std::string& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  const std::string key = "XDG_PICTURES_DIR=";
  while (std::getline(in, line)) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
    std::string value = line.substr(start + key.size());
    if (value.size() >= 2 && value.front() == '"') {
      const std::size_t end = value.find('"', 1);
      value = value.substr(1, end == std::string::npos ? std::string::npos : end - 1);
    }
    if (value.rfind("$HOME", 0) == 0) value.replace(0, 5, home);
    return value;
  }
  return {};
}

}  // namespace

OutputFile::OutputFile(OutputFile&& other) noexcept
    : dir_(std::move(other.dir_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)) {
  other.path_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    Discard();
    dir_ = std::move(other.dir_);
    path_ = std::move(other.path_);
    other.path_.clear();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

Status OutputFile::Create(const std::string& dir, OutputFile& file) {
  file.Discard();
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name;
    if (!RandomName(name)) return Cause(errno != 0 ? errno : EIO);
    std::string path = dir;
    path += '/';
    path += name;
    // Exclusive: never a file that is there already, whatever it is, and
    // never through a symlink; non-blocking, so that nothing can make the
    // open wait.
    const int fd =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return Cause(errno);
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      ::close(fd);
      return Status::Output("not a regular file");
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      const int error = errno;
      ::close(fd);
      unlink(path.c_str());
      return Cause(error);
    }
    file.dir_ = dir;
    file.path_ = path;
    file.fd_ = fd;
    return {};
  }
  return Cause(EEXIST);
}

Status OutputFile::Write(const void* data, std::size_t size) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  while (size > 0) {
    const ssize_t n = write(fd_, bytes, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Cause(errno);
    }
    if (n == 0) return Cause(EIO);
    bytes += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Status OutputFile::Close() {
  if (fd_ < 0) return {};
  const int fd = std::exchange(fd_, -1);
  // A close that fails (a full disk on a network file system) is a failed write.
  if (::close(fd) != 0 && errno != EINTR) return Cause(errno);
  return {};
}

Status OutputFile::CommitAs(const std::string& finalPath) {
  Status status = Close();
  if (status.ok() && std::rename(path_.c_str(), finalPath.c_str()) != 0) status = Cause(errno);
  if (!status.ok()) {
    Discard();
    return status;
  }
  path_.clear();
  return {};
}

Status OutputFile::CommitNumbered(const std::string& extension, std::string& claimed) {
  if (Status status = Close(); !status.ok()) {
    Discard();
    return status;
  }
  // Names already taken are skipped quickly on later claims by this process.
  static std::mutex mutex;
  static std::map<std::string, unsigned> hints;
  std::lock_guard lock(mutex);
  unsigned& hint = hints[dir_ + "/" + extension];
  if (hint == 0) hint = 1;
  int error = 0;
  for (unsigned n = hint; n < 100'000'000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vorlund-%04u.", n);
    const std::string path = dir_ + "/" + name + extension;
    int result = renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without RENAME_NOREPLACE: a hard link fails on an
      // existing name too.
      result = link(path_.c_str(), path.c_str());
      if (result == 0) unlink(path_.c_str());
    }
    if (result == 0) {
      hint = n + 1;
      claimed = path;
      path_.clear();
      return {};
    }
    error = errno;
    if (error != EEXIST) break;
  }
  Discard();
  return Cause(error);
}

void OutputFile::Discard() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  if (!path_.empty()) unlink(path_.c_str());
  path_.clear();
}

std::string DefaultPicturesDir(std::string* source) {
  std::string unused;
  std::string& from = source != nullptr ? *source : unused;
  if (const char* dir = std::getenv("XDG_PICTURES_DIR"); dir != nullptr && *dir != '\0') {
    from = "$XDG_PICTURES_DIR";
    return dir;
  }
  const char* homeEnv = std::getenv("HOME");
  const std::string home = homeEnv != nullptr ? homeEnv : "";
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    config = xdg;
  } else if (!home.empty()) {
    config = home + "/.config";
  }
  if (!config.empty()) {
    std::string dir = PicturesDirFromUserDirs(config + "/user-dirs.dirs", home);
    if (!dir.empty() && IsDir(dir)) {
      from = "XDG_PICTURES_DIR in " + Printable(config + "/user-dirs.dirs");
      return dir;
    }
  }
  from = "the current folder, for want of a pictures folder";
  return ".";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Status CheckOutputDir(const std::string& dir, bool create) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) {
    if (!create) {
      return Status::Output("cannot use folder " + Printable(dir) + ": " + std::strerror(errno));
    }
    // Another run may make it at the same moment: a folder is all we need.
    if (mkdir(dir.c_str(), 0777) != 0) {
      const int error = errno;
      if (error != EEXIST) {
        return Status::Output("cannot create folder " + Printable(dir) + ": " +
                              std::strerror(error));
      }
      if (!IsDir(dir)) return Status::Output(Printable(dir) + " is not a folder");
    }
  } else if (!S_ISDIR(info.st_mode)) {
    return Status::Output(Printable(dir) + " is not a folder");
  }
  // Permissions alone do not tell (root, read-only mounts): make a file.
  OutputFile probe;
  if (Status status = OutputFile::Create(dir, probe); !status.ok()) {
    return status.Prefixed("cannot write in " + Printable(dir) + ": ");
  }
  return {};
}

Status CheckOutputFile(const std::string& path) {
  if (path.empty() || path.back() == '/') {
    return Status::Output("cannot write '" + Printable(path) + "': not a file name");
  }
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) {
    if (!S_ISREG(info.st_mode)) {
      return Status::Output(
          "cannot write " + Printable(path) + ": " +
          (S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file"));
    }
  } else if (errno != ENOENT) {
    // A name too long, a file where a folder should be: it would fail at the end.
    return Status::Output("cannot write " + Printable(path) + ": " + std::strerror(errno));
  }
  const std::string dir = FolderOf(path);
  OutputFile probe;
  if (Status status = OutputFile::Create(dir, probe); !status.ok()) {
    return status.Prefixed("cannot write in " + Printable(dir) + ": ");
  }
  return {};
}

}  // namespace host
