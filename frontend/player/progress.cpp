/*
 * Turns a frame count into a one-line progress text. The meter decides when a line is due and
 * averages the rate; the formatter, which keeps no state, words the figures. An empty string from
 * the meter means no line is due.
 */
#include "frontend/player/progress.h"

#include <cmath>
#include <cstdio>

namespace host::player {
namespace {

// Seconds, rounded up, as m:ss or h:mm:ss.
std::string Duration(double seconds) {
  // Rounded before the split, so 59.2 s gives 1:00, not 0:60.
  const auto total = static_cast<std::uint64_t>(std::ceil(seconds));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%llu:%02u:%02u",
                  static_cast<unsigned long long>(total / 3600),
                  static_cast<unsigned>(total / 60 % 60), static_cast<unsigned>(total % 60));
  } else {
    std::snprintf(text, sizeof text, "%u:%02u", static_cast<unsigned>(total / 60),
                  static_cast<unsigned>(total % 60));
  }
  return text;
}

}  // namespace

std::string FormatProgress(const ProgressFigures& figures) {
  std::string line;
  if (!figures.label.empty()) {
    line += figures.label;
    line += ": ";
  }
  line += "frame ";
  line += std::to_string(figures.done);
  const bool known = figures.total > 0;
  if (known) {
    // Capped for the percentage only: 120 of 100 reads "frame 120/100 100%".
    const std::uint64_t done = figures.done < figures.total ? figures.done : figures.total;
    line += '/';
    line += std::to_string(figures.total);
    line += ' ';
    line += std::to_string(done * 100 / figures.total);
    line += '%';
  }
  if (figures.framesPerSecond > 0) {
    line += ", ";
    line += std::to_string(static_cast<std::uint64_t>(std::llround(figures.framesPerSecond)));
    line += " fps";
    if (known) {
      // Past the total the unsigned subtraction would wrap, so nothing is left.
      const std::uint64_t left = figures.done < figures.total ? figures.total - figures.done : 0;
      line += ", ETA ";
      line += Duration(static_cast<double>(left) / figures.framesPerSecond);
    }
  }
  return line;
}

std::string ProgressMeter::Update(std::uint64_t done, std::uint64_t nowNs) {
  if (!started_) {
    started_ = true;
    startNs_ = nowNs;
    startDone_ = done;
    nextNs_ = nowNs + kFirstAfterNs;
    return {};
  }
  if (nowNs < nextNs_) return {};
  // Counted from now, so a late call brings no burst of overdue lines.
  nextNs_ = nowNs + kEveryNs;
  const double seconds = static_cast<double>(nowNs - startNs_) / 1e9;
  // Going from 1000 frames to 1120 in 2 s gives 60; a zero rate leaves out speed and ETA.
  const double rate =
      done > startDone_ && seconds > 0 ? static_cast<double>(done - startDone_) / seconds : 0;
  return FormatProgress({label_, done, total_, rate});
}

}  // namespace host::player
