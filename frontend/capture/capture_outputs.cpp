#include "frontend/capture/capture_outputs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "frontend/core/exit_codes.h"
#include "frontend/capture/output_files.h"

namespace host {

CaptureOutputs::~CaptureOutputs() {
  Finish();
}

EncoderSettings CaptureOutputs::Settings(MediaFormat format) const {
  EncoderSettings settings;
  settings.format = format;
  settings.quality = options_->quality;
  settings.realTime = !options_->headless;
  return settings;
}

bool CaptureOutputs::ScreenshotDir(std::string& dir) {
  if (!screenshotDirChecked_) {
    const bool given = !options_->screenshotDir.empty();
    screenshotDir_ = given ? options_->screenshotDir : DefaultPicturesDir();
    std::string error;
    if (!CheckOutputDir(screenshotDir_, given, error)) {
      std::fprintf(stderr, "vorlund: --screenshot-dir: %s\n", error.c_str());
      return false;
    }
    screenshotDirChecked_ = true;
  }
  dir = screenshotDir_;
  return true;
}

int CaptureOutputs::Prepare(const Options& options) {
  options_ = &options;
  screenshotFrames_ = options.screenshotAt;
  std::sort(screenshotFrames_.begin(), screenshotFrames_.end());
  // A refused --record comes first: the screenshot folder may be made below.
  if (!options.recordFile.empty()) {
    std::string error;
    const auto format = FormatOfPath(options.recordFile);
    if (!format) {
      std::fprintf(stderr,
                   "vorlund: --record %s: unknown format; the name must end in one of: %s\n",
                   options.recordFile.c_str(), FormatList().c_str());
      return kExitUsage;
    }
    // A video format this build or machine lacks is refused here too, before
    // the capture folder is made.
    if (CreateEncoder(Settings(*format), error) == nullptr) {
      std::fprintf(stderr, "vorlund: --record %s: %s\n", options.recordFile.c_str(), error.c_str());
      return kExitUsage;
    }
    if (!CheckOutputFile(options.recordFile, error)) {
      std::fprintf(stderr, "vorlund: --record: %s\n", error.c_str());
      return kExitOutput;
    }
  }
  std::string dir;
  if (!screenshotFrames_.empty() && !ScreenshotDir(dir)) return kExitOutput;
  return 0;
}

int CaptureOutputs::Start() {
  const Options& options = *options_;
  if (!options.recordFile.empty()) {
    std::string error;
    const auto format = FormatOfPath(options.recordFile);
    record_ = std::make_unique<Recorder>();
    const int code = record_->Start({options.recordFile, ""}, Settings(*format), error);
    if (code != 0) {
      std::fprintf(stderr, "vorlund: --record %s: %s\n", options.recordFile.c_str(), error.c_str());
      record_.reset();
      return code;
    }
  }
  return 0;
}

bool CaptureOutputs::FramePresented(std::uint64_t frame) {
  bool ok = true;
  while (nextScreenshot_ < screenshotFrames_.size() &&
         screenshotFrames_[nextScreenshot_] <= frame) {
    if (screenshotFrames_[nextScreenshot_++] != frame) continue;
    VideoFrame shot;
    TakeFrame(shot);
    std::string saved;
    std::string error;
    if (SaveScreenshot(shot, options_->screenshotFormat, screenshotDir_, saved, error)) {
      std::fprintf(stderr, "vorlund: screenshot of frame %llu saved as %s\n",
                   static_cast<unsigned long long>(frame), saved.c_str());
    } else {
      std::fprintf(stderr, "vorlund: screenshot: %s\n", error.c_str());
      ok = false;
    }
  }
  if (record_ != nullptr && record_->active() && InCaptureRange(*options_, frame)) {
    if (!record_->Offer()) ok = false;
    if (frame == options_->captureLast) record_->Close();
  }
  if (toggled_ != nullptr && !toggled_->Offer()) {
    finishing_.push_back(std::move(toggled_));
  }
  return ok;
}

void CaptureOutputs::Screenshot() {
  std::string dir;
  if (options_ == nullptr || !ScreenshotDir(dir)) return;
  // Encoding a 1600 x 1200 picture takes a few frames' time: not on the
  // emulation's thread. Memory or a thread that cannot be had fails the
  // screenshot (exit code 3 at the end), never the run.
  try {
    auto shot = std::make_shared<VideoFrame>();
    TakeFrame(*shot);
    screenshots_.emplace_back([this, shot, dir, format = options_->screenshotFormat] {
      std::string saved;
      std::string error;
      if (SaveScreenshot(*shot, format, dir, saved, error)) {
        std::fprintf(stderr, "vorlund: screenshot saved as %s\n", saved.c_str());
      } else {
        std::fprintf(stderr, "vorlund: screenshot: %s\n", error.c_str());
        std::lock_guard lock(screenshotMutex_);
        screenshotFailed_ = true;
      }
    });
  } catch (const std::exception& e) {
    const auto* system = dynamic_cast<const std::system_error*>(&e);
    std::fprintf(stderr, "vorlund: screenshot: cannot start its thread: %s\n",
                 std::strerror(system != nullptr ? system->code().value() : ENOMEM));
    std::lock_guard lock(screenshotMutex_);
    screenshotFailed_ = true;
  }
}

void CaptureOutputs::ToggleRecording() {
  if (options_ == nullptr) return;
  if (toggled_ != nullptr) {
    toggled_->Close();
    finishing_.push_back(std::move(toggled_));
    return;
  }
  std::string dir;
  if (!ScreenshotDir(dir)) return;
  const MediaFormat format = options_->recordFormat;
  auto recorder = std::make_unique<Recorder>();
  std::string error;
  if (recorder->Start({"", dir}, Settings(format), error) != 0) {
    std::fprintf(stderr, "vorlund: recording: %s\n", error.c_str());
    return;
  }
  std::fprintf(stderr, "vorlund: recording %s into %s until Ctrl+F7\n", ExtensionOf(format),
               dir.c_str());
  toggled_ = std::move(recorder);
}

bool CaptureOutputs::Finish() {
  if (finished_) return true;
  finished_ = true;
  bool ok = true;
  if (record_ != nullptr && !record_->Wait()) ok = false;
  if (toggled_ != nullptr && !toggled_->Wait()) ok = false;
  for (auto& recorder : finishing_) {
    if (!recorder->Wait()) ok = false;
  }
  for (std::thread& thread : screenshots_) thread.join();
  if (screenshotFailed_) ok = false;
  return ok;
}

}  // namespace host
