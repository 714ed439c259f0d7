// The parts every native front end is made of, from its command line, in the
// order they are called: --capture, screenshots and recordings, the key
// script, --frames, the progress line, and the summary last. They come before
// the front end's own parts (the player).
#pragma once

#include "frontend/app/frame_limit_part.h"
#include "frontend/app/options.h"
#include "frontend/app/summary_part.h"
#include "frontend/base/composed_host.h"
#include "frontend/capture/capture_part.h"
#include "frontend/capture/outputs_part.h"
#include "frontend/keys/key_script_part.h"
#include "frontend/player/progress_part.h"

namespace host {

// What a run of `options` shows, with standard error a terminal or not.
player::ProgressPlan PlanProgress(const Options& options, bool terminal);

struct StandardParts {
  explicit StandardParts(const Options& options);
  StandardParts(const StandardParts&) = delete;
  StandardParts& operator=(const StandardParts&) = delete;

  // Puts the parts before those `host` has so far, and the summary on its
  // frame count. The parts must outlive the host's run.
  void JoinFront(ComposedHost& host);

  capture::CapturePart capture;
  capture::OutputsPart outputs;
  keys::KeyScriptPart keys;
  FrameLimitPart frameLimit;
  player::ProgressPart progress;
  SummaryPart summary;
};

}  // namespace host
