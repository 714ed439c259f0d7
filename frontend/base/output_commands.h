// The screenshot and recording keys' commands, where a front end has the
// native outputs (frontend/capture/outputs_part.h); each returns its notes, one
// a line.
#pragma once

#include <string>

namespace host {

class OutputCommands {
 public:
  virtual std::string Screenshot() = 0;
  virtual std::string ToggleRecording() = 0;

 protected:
  ~OutputCommands() = default;
};

}  // namespace host
