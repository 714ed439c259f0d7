// Files and folders, as the outputs need them: a new file under a name no
// one else can have had, written and read by position, then given its final
// name, replacing or never replacing what is there. A failure is an Error
// whose message is the system's reason alone ("Permission denied"), with its
// errno value as the cause, the same on every system, so that the messages
// are too; its exit code is that of an output that could not be written.
// Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "frontend/platform/result.h"

namespace host {

// What separates the folders of a path.
#ifdef _WIN32
inline constexpr char kPathSeparators[] = "/\\";
#else
inline constexpr char kPathSeparators[] = "/";
#endif

// Creates a new, empty file in `dir` under a hidden temporary name of its
// own (.vl-XXXXXXXXXX.tmp, ten random letters and digits), open for reading
// and writing: exclusively, never through a symlink or reparse point, never
// waiting on a FIFO or a device. "not a regular file" (no cause) when what
// was opened is not a regular file after all.
struct TemporaryFile {
  std::string path;
  int fd = -1;
};
Result<TemporaryFile> CreateTemporaryFile(const std::string& dir);
// Writes all of `size` bytes at the file's position; EIO for a write that
// takes nothing.
Status WriteFileAll(int fd, const void* data, std::size_t size);
// Writes all of `size` bytes at `offset`, not moving the file's position.
Status WriteFileAt(int fd, std::uint64_t offset, const void* data, std::size_t size);
// Reads up to `size` bytes at `offset` into `data`: how many it read, 0 at the end.
Result<std::size_t> ReadFileAt(int fd, std::uint64_t offset, void* data, std::size_t size);
Result<std::uint64_t> FileSize(int fd);
// Closes `fd`; a failure (a full disk on a network file system) is a failed write.
Status CloseFile(int fd);

// Gives `from` the name `to` in the same folder, replacing a file there whole.
Status RenameReplacing(const std::string& from, const std::string& to);
// Gives `from` the name `to` only if no file has it: cause EEXIST when one
// has, even one made a moment ago by another run.
Status RenameNoReplace(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);

enum class PathKind { kMissing, kFile, kFolder, kOther };
// What is at `path`: kMissing when nothing is; an Error with the cause when
// it cannot be told (a name too long, a file where a folder should be).
Result<PathKind> KindOf(const std::string& path);
// Makes the folder `path` (its parent must exist); cause EEXIST when
// something is there.
Status MakeFolder(const std::string& path);

// The user's own folder for pictures when it can be found, with where it came
// from (for messages); empty when there is none.
std::string PicturesFolder(std::string& source);

}  // namespace host
