// Which front end shows the PC: headless or the terminal when asked for;
// otherwise the window, and where no display can be opened, the terminal
// when there is one (a terminal on standard input and a controlling tty).
// The window and the terminal live in modules, loaded only when chosen.
#pragma once

#include <memory>
#include <string>

#include "frontend/app/options.h"
#include "frontend/app/standard_parts.h"
#include "frontend/base/composed_host.h"
#include "frontend/platform/result.h"

namespace host {

struct FrontEnd {
  std::unique_ptr<StandardParts> parts;  // of a front end from a module; first, so last to go
  std::unique_ptr<ComposedHost> host;
  std::string note;  // a front end other than the one asked for
};

// The front end, or why there is none (exit 4 where no display or terminal
// can be had).
Result<FrontEnd> ChooseFrontEnd(const Options& options);

// A terminal on standard input, and a controlling terminal that can be opened.
bool HaveTerminal();

}  // namespace host
