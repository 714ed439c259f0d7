#include "frontend/capture/capture_outputs.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "frontend/base/quote.h"
#include "frontend/capture/output_files.h"
#include "frontend/capture/png_writer.h"
#include "frontend/capture/resource_guard.h"
#include "frontend/platform/files.h"

namespace host::capture {
namespace {

// Whether two names, either of which may not exist yet, name one file.
bool SamePath(const std::string& a, const std::string& b) {
  std::error_code error;
  const auto canonical = [&error](const std::string& path) {
    auto full = std::filesystem::weakly_canonical(std::filesystem::absolute(path, error), error);
    return full.has_filename() ? full : full.parent_path();  // "dir/" is dir
  };
  const auto first = canonical(a);
  if (error) return false;
  const auto second = canonical(b);
  return !error && first == second;
}

}  // namespace

CaptureOutputs::~CaptureOutputs() {
  (void)Finish();
}

RecordPlan CaptureOutputs::Plan(MediaFormat format, Status& status) const {
  RecordPlan plan;
  RecordRequest request = options_->record;
  request.realTime = realTime_;
  status = PlanRecording(format, request, plan);
  return plan;
}

Status CaptureOutputs::ScreenshotDir(std::string& dir) {
  if (!screenshotDirChecked_) {
    const bool given = !options_->screenshotDir.empty();
    std::string source;
    screenshotDir_ = given ? options_->screenshotDir : DefaultPicturesDir(&source);
    // Made when missing, whether named by the option or by the XDG settings.
    if (Status status = CheckOutputDir(screenshotDir_, true); !status.ok()) {
      // Named by the option, or by where the default came from.
      return status.Prefixed(given ? "--screenshot-dir: " : "screenshot folder (" + source + "): ");
    }
    screenshotDirChecked_ = true;
  }
  dir = screenshotDir_;
  return {};
}

Status CaptureOutputs::Prepare(const CaptureSettings& options, bool realTime) {
  options_ = &options;
  realTime_ = realTime;
  screenshotFrames_ = options.screenshotAt;
  std::sort(screenshotFrames_.begin(), screenshotFrames_.end());
  // A frame asked for twice is taken once.
  screenshotFrames_.erase(std::unique(screenshotFrames_.begin(), screenshotFrames_.end()),
                          screenshotFrames_.end());
  // A refused --record comes first: the screenshot folder may be made below.
  if (!options.recordFile.empty()) {
    const std::string shown = Printable(options.recordFile);
    const auto format = FormatOfPath(options.recordFile);
    if (!format) {
      return Status::Usage("--record " + shown +
                           ": unknown format; the name must end in one of: " + FormatList());
    }
    // A video format this build or machine lacks is refused here too, before
    // the capture folder is made.
    Status planned;
    const RecordPlan plan = Plan(*format, planned);
    if (!planned.ok()) return planned;
    if (Status status = Guarded([&] {
          const Result<std::unique_ptr<MediaEncoder>> encoder = CreateEncoder(plan.encoder);
          return encoder.ok() ? Status() : Status(encoder.error());
        });
        !status.ok()) {
      return status.Prefixed("--record " + shown + ": ");
    }
    if (Status status = CheckOutputFile(options.recordFile); !status.ok()) {
      return status.Prefixed("--record: ");
    }
    if (!options.captureDir.empty() && SamePath(options.recordFile, options.captureDir)) {
      return Status::Usage("--record " + shown + ": is also the --capture folder");
    }
  }
  // A --screenshot-dir that is a file is refused now, not at the first Ctrl+F5.
  const PathKind kind = options.screenshotDir.empty()
                            ? PathKind::kMissing
                            : KindOf(options.screenshotDir).value_or(PathKind::kMissing);
  if (kind == PathKind::kFile || kind == PathKind::kOther) {
    return Status::Output("--screenshot-dir: " + Printable(options.screenshotDir) +
                          " is not a folder");
  }
  std::string dir;
  if (screenshotFrames_.empty()) return {};
  if (Status status = LoadPngWriter(); !status.ok()) return status.Prefixed("--screenshot-at: ");
  return ScreenshotDir(dir);
}

Status CaptureOutputs::Start() {
  const CaptureSettings& options = *options_;
  if (options.recordFile.empty()) return {};
  const auto format = FormatOfPath(options.recordFile);
  Status planned;
  const RecordPlan plan = Plan(*format, planned);
  if (!planned.ok()) return planned;
  record_ = std::make_unique<Recorder>(events_);
  if (Status status = record_->Start({options.recordFile, "", "--record: "}, plan); !status.ok()) {
    record_.reset();
    return status.Prefixed("--record: ");
  }
  return {};
}

bool CaptureOutputs::FramePresented(std::uint64_t frame, const pc::Screen& screen) {
  bool ok = true;
  // A stopped recording that is through gives its memory back.
  if (!finishing_.empty()) Reap();
  while (nextScreenshot_ < screenshotFrames_.size() &&
         screenshotFrames_[nextScreenshot_] <= frame) {
    if (screenshotFrames_[nextScreenshot_++] != frame) continue;
    VideoFrame shot;
    TakeFrame(screen, shot);
    std::string saved;
    if (Status status = SaveScreenshot(shot, options_->screenshotFormat, screenshotDir_, saved);
        status.ok()) {
      events_.Add(CaptureEvent::Kind::kScreenshotSaved, false,
                  "screenshot of frame " + std::to_string(frame) + " saved as " + Printable(saved),
                  saved);
    } else {
      events_.Add(true, "--screenshot-at " + std::to_string(frame) + ": " + status.message());
      ok = false;
    }
  }
  if (record_ != nullptr && record_->active() && InCaptureRange(*options_, frame)) {
    if (!record_->Offer(screen)) ok = false;
    if (frame == options_->captureLast) record_->Close();
  }
  if (toggled_ != nullptr && !toggled_->Offer(screen)) {
    finishing_.push_back(std::move(toggled_));
  }
  return ok;
}

void CaptureOutputs::Screenshot(const pc::Screen& screen) {
  if (options_ == nullptr) return;
  std::string dir;
  if (Status status = ScreenshotDir(dir); !status.ok()) {
    events_.Add(true, status.message());
    return;
  }
  std::shared_ptr<VideoFrame> shot(new (std::nothrow) VideoFrame);
  if (shot == nullptr) {
    events_.Add(true, "screenshot: " + std::string(std::strerror(ENOMEM)));
    std::lock_guard lock(screenshotMutex_);
    screenshotFailed_ = true;
    return;
  }
  TakeFrame(screen, *shot);
  // Encoding a 1600 x 1200 picture takes a few frames' time: not on the
  // emulation's thread.
  auto save = [this, shot, dir, format = options_->screenshotFormat] {
    std::string saved;
    bool ok = false;
    try {
      if (Status status = SaveScreenshot(*shot, format, dir, saved); status.ok()) {
        ok = true;
        events_.Add(CaptureEvent::Kind::kScreenshotSaved, false,
                    "screenshot saved as " + Printable(saved), saved);
      } else {
        events_.Add(true, "screenshot: " + status.message());
      }
    } catch (const std::bad_alloc&) {
      // Not even the note could be had; the exit code tells.
    }
    if (!ok) {
      std::lock_guard lock(screenshotMutex_);
      screenshotFailed_ = true;
    }
  };
  try {
    screenshots_.emplace_back(save);
  } catch (const std::exception&) {
    save();  // no thread (or no memory for one) to be had: the emulation waits for this one
  }
}

void CaptureOutputs::ToggleRecording() {
  if (options_ == nullptr) return;
  if (toggled_ != nullptr) {
    toggled_->Close();
    Reap();
    finishing_.push_back(std::move(toggled_));
    return;
  }
  // One recording of this key is encoded at a time: the last one stopped
  // must be through before another starts.
  Reap();
  if (!finishing_.empty()) {
    events_.Add(true,
                "recording: the last one is still being saved; press Ctrl+F7 again once it is");
    return;
  }
  std::string dir;
  if (Status status = ScreenshotDir(dir); !status.ok()) {
    events_.Add(true, status.message());
    return;
  }
  const MediaFormat format = options_->recordFormat;
  Status planned;
  const RecordPlan plan = Plan(format, planned);
  if (!planned.ok()) {
    events_.Add(CaptureEvent::Kind::kRecordingFailed, true, "recording: " + planned.message());
    return;
  }
  auto recorder = std::make_unique<Recorder>(events_);
  if (Status status = recorder->Start({"", dir, "recording: "}, plan); !status.ok()) {
    events_.Add(CaptureEvent::Kind::kRecordingFailed, true, "recording: " + status.message());
    return;
  }
  events_.Add(CaptureEvent::Kind::kRecordingStarted, false,
              std::string("recording ") + ExtensionOf(format) + " into " + Printable(dir) +
                  " until Ctrl+F7");
  toggled_ = std::move(recorder);
}

void CaptureOutputs::Reap() {
  for (auto it = finishing_.begin(); it != finishing_.end();) {
    if (!(*it)->Done()) {
      ++it;
      continue;
    }
    if (!(*it)->Wait()) finishedFailed_ = true;
    it = finishing_.erase(it);
#ifdef __GLIBC__
    // The encoder's threads allocated in arenas of their own, which keep
    // what was freed there: hand it back to the system.
    malloc_trim(0);
#endif
  }
}

bool CaptureOutputs::Finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = !finishedFailed_;
  if (record_ != nullptr && !record_->Wait()) ok = false;
  if (toggled_ != nullptr && !toggled_->Wait()) ok = false;
  for (auto& recorder : finishing_) {
    if (!recorder->Wait()) ok = false;
  }
  for (std::thread& thread : screenshots_) thread.join();
  if (screenshotFailed_) ok = false;
  return ok;
}

}  // namespace host::capture
