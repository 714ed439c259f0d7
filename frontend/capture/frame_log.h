// --frame-log FILE: one line "START END" (monotonic ns) for every presentation
// of the window. Made like every other output file: under a temporary name
// until the run ends, then complete under its own, or not at all.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/capture/output_files.h"
#include "frontend/platform/result.h"

namespace host::capture {

class FrameLog {
 public:
  // Checks `path` and starts its temporary file.
  Status Open(const std::string& path);
  bool open() const { return file_.open(); }
  // One presentation; the lines go out in pieces of 64 KiB.
  Status Add(std::uint64_t startNs, std::uint64_t endNs);
  // Writes the rest and gives the file its name; after a failure, removes it.
  Status Finish();
  void Discard() { file_.Discard(); }

 private:
  Status Failed(const Status& status);
  std::string path_;
  OutputFile file_;
  std::string pending_;
};

}  // namespace host::capture
