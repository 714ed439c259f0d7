// The parts every native front end is made of, from its command line, in the
// order they are called: --capture, screenshots and recordings, the key
// script, --frames, the progress line, and the summary last.
#pragma once

#include <unistd.h>

#include "frontend/core/capture_part.h"
#include "frontend/core/composed_host.h"
#include "frontend/core/frame_limit_part.h"
#include "frontend/core/key_script_part.h"
#include "frontend/core/options.h"
#include "frontend/core/outputs_part.h"
#include "frontend/core/progress_part.h"
#include "frontend/core/summary_part.h"

namespace host {

struct StandardParts {
  StandardParts(const Options& options, ComposedHost& host)
      : capture(options),
        outputs(options),
        keys(options.keys),
        frameLimit(options.frames),
        progress(PlanProgress(options, isatty(STDERR_FILENO) == 1)),
        summary(options.summary, host.frames()) {
    for (Part* part : {static_cast<Part*>(&capture), static_cast<Part*>(&outputs),
                       static_cast<Part*>(&keys), static_cast<Part*>(&frameLimit),
                       static_cast<Part*>(&progress), static_cast<Part*>(&summary)}) {
      host.Add(*part);
    }
  }

  CapturePart capture;
  OutputsPart outputs;
  KeyScriptPart keys;
  FrameLimitPart frameLimit;
  ProgressPart progress;
  SummaryPart summary;
};

}  // namespace host
