/*
 * Writes each output under a temporary name and renames it when complete, so the wanted name does
 * not show a half-written file. An OutputFile goes through Create, Write and one of the two
 * commits; a non-empty path_ means that the temporary file is still its own to remove. Failed
 * commits end in Discard. The checks at the end try out a folder or file name beforehand by making
 * such a temporary file there.
 */
#include "frontend/capture/output_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

#include "frontend/base/quote.h"
#include "frontend/platform/files.h"

namespace host::capture {

OutputFile::OutputFile(OutputFile&& other) noexcept
    : dir_(std::move(other.dir_)),
      path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)) {
  // A moved-from string may still hold its text, and a path left here would let the old object
  // remove the new owner's file.
  other.path_.clear();
}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
  if (this != &other) {
    // The file held so far is given up first, or its descriptor and temporary file would be left
    // behind.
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
  Result<TemporaryFile> made = CreateTemporaryFile(dir);
  if (!made.ok()) return made.error();
  file.dir_ = dir;
  file.path_ = std::move(made.value().path);
  file.fd_ = made.value().fd;
  return {};
}

Status OutputFile::Write(const void* data, std::size_t size) {
  return WriteFileAll(fd_, data, size);
}

Status OutputFile::Close() {
  if (fd_ < 0) return {};
  // fd_ is given up even if closing fails, so a descriptor is not closed twice and a second Close
  // succeeds without doing anything.
  return CloseFile(std::exchange(fd_, -1));
}

Status OutputFile::CommitAs(const std::string& finalPath) {
  // Closing can report a write error that came late, so the rename waits for its result.
  Status status = Close();
  if (status.ok()) status = RenameReplacing(path_, finalPath);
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
  // Each folder and extension counts on its own. A new entry starts at 0, which stands for not
  // used yet, as numbering begins at 1.
  unsigned& hint = hints[dir_ + "/" + extension];
  if (hint == 0) hint = 1;
  Status renamed;
  for (unsigned n = hint; n < 100'000'000; ++n) {
    char name[32];
    // Four digits at least: 7 gives vorlund-0007 and 12345 gives vorlund-12345. The loop's limit
    // keeps numbers to eight digits, which fit in `name`.
    std::snprintf(name, sizeof name, "vorlund-%04u.", n);
    const std::string path = dir_ + "/" + name + extension;
    // Trying the rename itself, instead of looking first whether the name is free, leaves no gap
    // in which another process could take it.
    renamed = RenameNoReplace(path_, path);
    if (renamed.ok()) {
      hint = n + 1;
      claimed = path;
      path_.clear();
      return {};
    }
    // Only a taken name is worth another number; another error would most likely come back for
    // each one.
    if (renamed.cause() != EEXIST) break;
  }
  Discard();
  return renamed;
}

void OutputFile::Discard() {
  // Nothing it wrote is kept, so a failure to close loses nothing.
  if (fd_ >= 0) static_cast<void>(CloseFile(std::exchange(fd_, -1)));
  if (!path_.empty()) RemoveFile(path_);
  path_.clear();
}

std::string DefaultPicturesDir(std::string* source) {
  std::string unused;
  std::string& from = source != nullptr ? *source : unused;
  std::string dir = PicturesFolder(from);
  if (!dir.empty()) {
    from = Printable(from);
    return dir;
  }
  from = "the current folder, for want of a pictures folder";
  return ".";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of(kPathSeparators);
  if (slash == std::string::npos) return ".";
  // The root keeps its separator: "/", and on Windows "C:\".
  // (kPathSeparators holds a backslash there.)
  const bool drive = sizeof kPathSeparators > 2 && slash == 2 && path[1] == ':';
  // "/a.gif" gives "/", while "b/a.gif" gives "b" below. Without its separator the root would
  // become an empty string.
  if (slash == 0 || drive) return path.substr(0, slash + 1);
  return path.substr(0, slash);
}

Status CheckOutputDir(const std::string& dir, bool create) {
  const Result<PathKind> kind = KindOf(dir);
  // A folder that cannot be looked up is treated like a missing one: with `create` set, MakeFolder
  // then gives the reason.
  if (!kind.ok() || kind.value() == PathKind::kMissing) {
    if (!create) {
      const std::string why = kind.ok() ? std::strerror(ENOENT) : kind.message();
      return Status::Output("cannot use folder " + Printable(dir) + ": " + why);
    }
    // Another run may make it at the same moment: a folder is all we need.
    if (Status made = MakeFolder(dir); !made.ok()) {
      if (made.cause() != EEXIST)
        return made.Prefixed("cannot create folder " + Printable(dir) + ": ");
      if (KindOf(dir).value_or(PathKind::kMissing) != PathKind::kFolder) {
        return Status::Output(Printable(dir) + " is not a folder");
      }
    }
  } else if (kind.value() != PathKind::kFolder) {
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
  // The test for an empty path must come first, since back() needs at least one character.
  if (path.empty() ||
      std::string_view(kPathSeparators).find(path.back()) != std::string_view::npos) {
    return Status::Output("cannot write '" + Printable(path) + "': not a file name");
  }
  const Result<PathKind> kind = KindOf(path);
  if (!kind.ok()) {
    // A name too long, a file where a folder should be: it would fail at the end.
    return kind.error().Prefixed("cannot write " + Printable(path) + ": ");
  }
  if (kind.value() == PathKind::kFolder) {
    return Status::Output("cannot write " + Printable(path) + ": it is a folder");
  }
  if (kind.value() == PathKind::kOther) {
    return Status::Output("cannot write " + Printable(path) + ": it is not a regular file");
  }
  // A missing file passes, and so does an existing regular one. What remains is whether its folder
  // takes new files, since the temporary file is made there.
  const std::string dir = FolderOf(path);
  OutputFile probe;
  if (Status status = OutputFile::Create(dir, probe); !status.ok()) {
    return status.Prefixed("cannot write in " + Printable(dir) + ": ");
  }
  return {};
}

}  // namespace host::capture
