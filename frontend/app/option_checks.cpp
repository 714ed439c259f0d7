#include "frontend/app/option_checks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "frontend/base/quote.h"
#include "frontend/capture/media_formats.h"
#include "frontend/capture/record_plan.h"

namespace host {
namespace {

namespace fs = std::filesystem;

// The path as the file system will take it: absolute, with "." and ".."
// and any symbolic links among the parts that exist resolved, and no
// trailing slash.
fs::path Resolved(const std::string& name) {
  std::error_code error;
  fs::path path = fs::absolute(name, error);
  if (error) path = name;
  fs::path resolved = fs::weakly_canonical(path, error);
  if (error) resolved = path.lexically_normal();
  if (!resolved.has_filename() && resolved.has_parent_path()) resolved = resolved.parent_path();
  return resolved;
}

// Whether `file` is a name that --capture gives a frame in `dir`.
bool IsFrameIn(const fs::path& file, const fs::path& dir) {
  if (file.parent_path() != dir) return false;
  const std::string name = file.filename().string();
  if (!name.starts_with("frame-") || !name.ends_with(".png")) return false;
  const std::string digits = name.substr(6, name.size() - 10);
  if (digits.size() < 6) return false;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whether `path` lies below `file` (file/a, file/a/b): the file would have to be a folder.
bool IsInside(const fs::path& path, const fs::path& file) {
  auto p = path.begin();
  for (auto f = file.begin(); f != file.end(); ++f, ++p) {
    if (p == path.end() || *p != *f) return false;
  }
  return p != path.end();
}

struct Named {
  const char* option;
  const std::string& value;
};

std::string CheckRecordings(const Options& options) {
  capture::RecordRequest request = options.record;
  request.realTime = !options.headless;
  const int fps = request.fps != 0 ? request.fps : request.upload ? 60 : 70;
  if (request.blend && fps == 70) {
    return "--record-fps-mode blend needs --record-fps 60 or 30: at 70 every frame is kept";
  }
  capture::RecordPlan plan;
  if (const auto format = capture::FormatOfPath(options.recordFile)) {
    if (Status status = capture::PlanRecording(*format, request, plan); !status.ok()) {
      return "--record " + Printable(options.recordFile) + ": " + status.message();
    }
  }
  if (!options.headless && (options.recordFormatGiven || options.recordFile.empty())) {
    if (Status status = capture::PlanRecording(options.recordFormat, request, plan); !status.ok()) {
      return std::string("Ctrl+F7's ") + capture::ExtensionOf(options.recordFormat) +
             " recordings (--record-format): " + status.message();
    }
  }
  return {};
}

// Two outputs that would be the same file, or a file that --capture's
// frames would overwrite, or a folder that is a file asked for.
Status CheckFiles(const Options& options) {
  const Named files[] = {{"--record", options.recordFile}, {"--frame-log", options.frameLog}};
  const fs::path capture = options.captureDir.empty() ? fs::path() : Resolved(options.captureDir);
  for (const Named& file : files) {
    if (file.value.empty()) continue;
    const fs::path path = Resolved(file.value);
    if (!capture.empty() && path == capture) {
      return Status::Usage(std::string(file.option) + " " + Printable(file.value) +
                           " is also the --capture folder: give each its own name");
    }
    if (!capture.empty() && IsFrameIn(path, capture)) {
      return Status::Usage(
          std::string(file.option) + " " + Printable(file.value) +
          " is a frame name in the --capture folder: the frames would overwrite it");
    }
    // A folder that is the file, or lies inside it.
    for (const Named& folder : {Named{"--capture", options.captureDir},
                                Named{"--screenshot-dir", options.screenshotDir}}) {
      if (folder.value.empty()) continue;
      const fs::path dir = Resolved(folder.value);
      if (dir == path || IsInside(dir, path)) {
        return Status::Usage(std::string(folder.option) + " " + Printable(folder.value) +
                             (dir == path ? " is also the " : " lies inside the ") + file.option +
                             " file " + Printable(file.value) + ": give each its own name");
      }
    }
  }
  if (!options.recordFile.empty() && !options.frameLog.empty() &&
      Resolved(options.recordFile) == Resolved(options.frameLog)) {
    return Status::Usage("--record and --frame-log name the same file " +
                         Printable(options.recordFile) + ": give each its own name");
  }
  return {};
}

// The player's requests: a headless run follows no clock and shows nothing.
Status CheckPlayer(const Options& options) {
  if (options.headless) {
    if (options.startAt > 1) {
      return Status::Usage(
          "--start-at needs the window: a headless run shows no frames and runs every one at full "
          "speed already (--capture-range limits what is written)");
    }
    if (options.speed != player::kRealTime) {
      return Status::Usage("--speed needs the window: a headless run follows no clock");
    }
    if (options.paused) {
      return Status::Usage("--paused needs the window: a headless run has no keys to resume it");
    }
  }
  if (options.frames && options.startAt > *options.frames) {
    return Status::Usage("--start-at " + std::to_string(options.startAt) + " is past --frames " +
                         std::to_string(*options.frames) +
                         ": the run would end before showing anything");
  }
  return {};
}

// Requests the run can never reach: perhaps meant for a longer run.
std::string LateWarnings(const Options& options) {
  std::string warnings;
  if (!options.frames) return warnings;
  const bool ranged = !options.captureDir.empty() || !options.recordFile.empty();
  const std::uint64_t last = *options.frames;
  std::vector<std::uint64_t> shots = options.screenshotAt;
  std::sort(shots.begin(), shots.end());
  shots.erase(std::unique(shots.begin(), shots.end()), shots.end());
  for (const std::uint64_t frame : shots) {
    if (frame > last) {
      warnings += "vorlund: --screenshot-at " + std::to_string(frame) + " is past --frames " +
                  std::to_string(last) + ": that screenshot is never taken\n";
    }
  }
  std::size_t lateKeys = 0;
  std::uint64_t firstLate = 0;
  for (const keys::ScriptEvent& event : options.keys.events) {
    if (event.atWait || event.frame <= last) continue;
    if (lateKeys++ == 0 || event.frame < firstLate) firstLate = event.frame;
  }
  if (lateKeys > 0) {
    warnings += "vorlund: --keys: the events from frame " + std::to_string(firstLate) +
                " on are past --frames " + std::to_string(last) + ": never typed\n";
  }
  if (ranged && options.captureFirst > last) {
    warnings += "vorlund: --capture-range starts at frame " + std::to_string(options.captureFirst) +
                ", past --frames " + std::to_string(last) + ": nothing is captured or recorded\n";
  }
  return warnings;
}

}  // namespace

Result<std::string> CheckRequests(const Options& options) {
  std::string warnings;
  if (Status status = CheckFiles(options); !status.ok()) return status.error();
  // What the recordings are asked to be: --record's file, and the window's
  // Ctrl+F7 when its format is named or no --record file is.
  if (const std::string refused = CheckRecordings(options); !refused.empty()) {
    return Error::Usage(refused);
  }
  if (options.record.fps != 0 &&
      capture::FormatOfPath(options.recordFile) == capture::MediaFormat::kGif) {
    warnings += "vorlund: --record-fps does not apply to a GIF, which keeps its own delays\n";
  }

  if (Status status = CheckPlayer(options); !status.ok()) return status.error();
  // A range for outputs that are not asked for.
  const bool ranged = !options.captureDir.empty() || !options.recordFile.empty();
  const bool rangeGiven = options.captureFirst != 1 || options.captureLast != UINT64_MAX;
  if (rangeGiven && !ranged) {
    warnings +=
        "vorlund: --capture-range without --capture or --record: nothing is captured or "
        "recorded\n";
  }
  return warnings + LateWarnings(options);
}

}  // namespace host
