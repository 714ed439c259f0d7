// Files and folders, as the outputs need them: a new file under a name no
// one else can have had, written and read by position, then given its final
// name, replacing or never replacing what is there. Errors are errno values
// (0 is success), the same on every system, so that the messages are too.
// Paths are UTF-8.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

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
// waiting on a FIFO or a device. Sets `path` and `fd` on success;
// kNotRegularFile when what was opened is not a regular file after all.
constexpr int kNotRegularFile = -1;
int CreateTemporaryFile(const std::string& dir, std::string& path, int& fd);
// Writes all of `size` bytes at the file's position; EIO for a write that
// takes nothing.
int WriteFileAll(int fd, const void* data, std::size_t size);
// Writes all of `size` bytes at `offset`, not moving the file's position.
int WriteFileAt(int fd, std::uint64_t offset, const void* data, std::size_t size);
// Reads up to `size` bytes at `offset` into `data`; `got` is 0 at the end.
int ReadFileAt(int fd, std::uint64_t offset, void* data, std::size_t size, std::size_t& got);
int FileSize(int fd, std::uint64_t& size);
// Closes `fd`; a failure (a full disk on a network file system) is a failed write.
int CloseFile(int fd);

// Gives `from` the name `to` in the same folder, replacing a file there whole.
int RenameReplacing(const std::string& from, const std::string& to);
// Gives `from` the name `to` only if no file has it: EEXIST when one has,
// even one made a moment ago by another run.
int RenameNoReplace(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);

enum class PathKind { kMissing, kFile, kFolder, kOther };
// What is at `path`: kMissing with `error` ENOENT, or with the cause when it
// cannot be told (a name too long, a file where a folder should be).
PathKind KindOf(const std::string& path, int& error);
// Makes the folder `path` (its parent must exist); EEXIST when something is there.
int MakeFolder(const std::string& path);

// The user's own folder for pictures when it can be found, with where it came
// from (for messages); empty when there is none.
std::string PicturesFolder(std::string& source);

}  // namespace host
