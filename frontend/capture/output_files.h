// The one way every output file is made: --capture frames, screenshots,
// recordings and the PNG writer. A file is written under a hidden temporary
// name of its own in the folder of its final name and gets that name only
// when complete; on every failure it is removed.
//
// The temporary name (.vl-XXXXXXXXXX.tmp, ten random letters and digits) is
// unpredictable and never used twice, so two runs writing into one folder
// never meet, and it is short, so that any final name the file system allows
// still works. It is created exclusively, never through a symlink, and never
// waits on a FIFO or a device: whatever is found under a name is left alone.
#pragma once

#include <cstddef>
#include <string>

#include "frontend/platform/result.h"

namespace host::capture {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  // Creates an empty temporary file in `dir`, open for reading and writing.
  // On failure the message is the cause alone ("Permission denied").
  static Status Create(const std::string& dir, OutputFile& file);

  bool open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }  // the temporary name

  // Writes all of `size` bytes at the end of what was written.
  Status Write(const void* data, std::size_t size);
  // Closes the file and gives it `finalPath`, a name in the same folder; a
  // file already under that name is replaced whole (rename), never written
  // through. The message of a failure is the cause alone.
  Status CommitAs(const std::string& finalPath);
  // Closes the file and gives it the first free name dir/vorlund-NNNN.EXT,
  // never replacing a file, not even one made meanwhile by another run.
  Status CommitNumbered(const std::string& extension, std::string& claimed);
  // Closes and removes the file (nothing when there is none).
  void Discard();

 private:
  Status Close();
  std::string dir_;
  std::string path_;
  int fd_ = -1;
};

// The folder for screenshots and window recordings when none is given:
// $XDG_PICTURES_DIR, else XDG_PICTURES_DIR from $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config by default) when that folder exists, else the current folder.
// `source`, when given, names where it came from, for messages.
std::string DefaultPicturesDir(std::string* source = nullptr);

// The folder part of `path` ("." when it has none).
std::string FolderOf(const std::string& path);

// The one folder check: makes `dir` if it is missing (when `create`; a folder
// that another run makes at the same moment will do), and checks that it is a
// folder in which files can be made, by making one.
Status CheckOutputDir(const std::string& dir, bool create);

// Checks that `path` can be written as a whole new file: its folder exists and
// takes files, and `path` is not a folder, a device or a FIFO.
Status CheckOutputFile(const std::string& path);

}  // namespace host::capture
