#include "frontend/capture/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

namespace host {
namespace {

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
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    return value;
  }
  return {};
}

}  // namespace

std::string DefaultPicturesDir() {
  if (const char* dir = std::getenv("XDG_PICTURES_DIR"); dir != nullptr && *dir != '\0') {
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
    const std::string dir = PicturesDirFromUserDirs(config + "/user-dirs.dirs", home);
    if (!dir.empty() && IsDir(dir)) return dir;
  }
  return ".";
}

namespace {

// The folder part of `path` ("." when it has none).
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

bool CheckOutputDir(const std::string& dir, bool create, std::string& error) {
  struct stat info {};
  if (stat(dir.c_str(), &info) != 0) {
    if (!create || mkdir(dir.c_str(), 0777) != 0) {
      error = "cannot use folder " + dir + ": " + std::strerror(errno);
      return false;
    }
  } else if (!S_ISDIR(info.st_mode)) {
    error = dir + " is not a folder";
    return false;
  }
  // Permissions alone do not tell (root, read-only mounts): make a file.
  std::string probe;
  if (!MakeTemporaryFile(dir + "/probe", probe, error)) return false;
  unlink(probe.c_str());
  return true;
}

bool CheckOutputFile(const std::string& path, std::string& error) {
  if (path.empty() || path.back() == '/') {
    error = "cannot write '" + path + "': not a file name";
    return false;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    error = "cannot write " + path + ": " +
            (S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
    return false;
  }
  std::string probe;
  if (!MakeTemporaryFile(path, probe, error)) return false;
  unlink(probe.c_str());
  return true;
}

bool MakeTemporaryFile(const std::string& finalPath, std::string& temporary, std::string& error) {
  static std::atomic<unsigned> counter{0};
  const std::string dir = FolderOf(finalPath);
  const std::size_t slash = finalPath.rfind('/');
  const std::string base = slash == std::string::npos ? finalPath : finalPath.substr(slash + 1);
  for (int attempt = 0; attempt < 1000; ++attempt) {
    const std::string name = dir + "/." + base + "-" + std::to_string(getpid()) + "-" +
                             std::to_string(counter++) + ".part";
    // O_EXCL: never a file someone else has, and the usual mode under umask.
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      temporary = name;
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = "cannot write in " + dir + ": " + std::strerror(errno);
  return false;
}

bool ClaimNumberedName(const std::string& temporary, const std::string& dir,
                       const std::string& extension, std::string& claimed, std::string& error) {
  // Names already taken are skipped quickly on later claims by this process.
  static std::mutex mutex;
  static std::map<std::string, unsigned> hints;
  std::lock_guard lock(mutex);
  unsigned& hint = hints[dir + "/" + extension];
  if (hint == 0) hint = 1;
  for (unsigned n = hint; n < 100'000'000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "vorlund-%04u.", n);
    const std::string path = dir + "/" + name + extension;
    int result = renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // A file system without RENAME_NOREPLACE: a hard link fails on an
      // existing name too.
      result = link(temporary.c_str(), path.c_str());
      if (result == 0) unlink(temporary.c_str());
    }
    if (result == 0) {
      hint = n + 1;
      claimed = path;
      return true;
    }
    if (errno != EEXIST) break;
  }
  error = "cannot save in " + dir + ": " + std::strerror(errno);
  unlink(temporary.c_str());
  return false;
}

}  // namespace host
