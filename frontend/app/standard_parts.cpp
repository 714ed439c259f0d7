/*
 * Turns the parsed options into the standard parts and puts them at the front of a host, with the
 * progress plan fixed at construction from whether standard error is a terminal.
 */
#include "frontend/app/standard_parts.h"

#include "frontend/platform/standard_streams.h"

namespace host {

player::ProgressPlan PlanProgress(const Options& options, bool terminal) {
  player::ProgressPlan plan;
  if (!terminal || options.quiet) return plan;
  if (options.headless) {
    plan.show =
        !options.captureDir.empty() || !options.recordFile.empty() || !options.screenshotAt.empty();
    // Without a frame limit the total stays 0.
    plan.total = options.frames.value_or(0);
  } else if (options.startAt > 1) {
    plan.show = true;
    plan.label = "fast-forward";
    plan.total = options.startAt;
    plan.last = options.startAt;
  }
  return plan;
}

StandardParts::StandardParts(const Options& options)
    : capture(options),
      outputs(options, options.quiet, !options.headless),
      keys(options.keys),
      frameLimit(options.frames),
      progress(PlanProgress(options, IsTerminal(kStandardError))),
      summary(options.summary) {}

void StandardParts::JoinFront(ComposedHost& host) {
  // The summary keeps a pointer to this counter and reads it only at Finish, so the host must
  // still exist then.
  summary.Count(host.frames());
  host.AddFront({&capture, &outputs, &keys, &frameLimit, &progress, &summary});
}

}  // namespace host
