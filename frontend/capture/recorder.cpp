#include "frontend/capture/recorder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <system_error>

#include "frontend/core/exit_codes.h"
#include "frontend/capture/gif_encoder.h"
#include "frontend/core/modules.h"
#include "frontend/capture/output_files.h"
#include "frontend/capture/screenshot.h"

namespace host {
namespace {

// About a quarter of a second of frames in a headless run (a small memory
// footprint), two seconds in a window.
constexpr std::size_t kHeadlessQueue = 16;
constexpr std::size_t kRealTimeQueue = 140;

struct FormatName {
  MediaFormat format;
  const char* extension;
};
constexpr FormatName kFormats[] = {{MediaFormat::kGif, "gif"},
                                   {MediaFormat::kAvi, "avi"},
                                   {MediaFormat::kMp4, "mp4"},
                                   {MediaFormat::kMkv, "mkv"}};

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::optional<MediaFormat> FormatOfName(const std::string& name) {
  for (const FormatName& f : kFormats) {
    if (Lower(name) == f.extension) return f.format;
  }
  return std::nullopt;
}

std::optional<MediaFormat> FormatOfPath(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  return FormatOfName(path.substr(dot + 1));
}

const char* ExtensionOf(MediaFormat format) {
  for (const FormatName& f : kFormats) {
    if (f.format == format) return f.extension;
  }
  return "";
}

std::string FormatList() {
  std::string list;
  for (const FormatName& f : kFormats)
    list += (list.empty() ? "" : ", ") + std::string(f.extension);
  return list;
}

std::unique_ptr<MediaEncoder> CreateEncoder(const EncoderSettings& settings, std::string& error) {
  if (settings.format == MediaFormat::kGif) return std::make_unique<GifEncoder>();
#ifdef VORLUND_VIDEO_MISSING
  error = std::string("this build has no video formats: ") + VORLUND_VIDEO_MISSING +
          " not found when it was built (PNG and GIF work)";
  return nullptr;
#else
  std::string why;
  void* symbol = ModuleSymbol(kVideoModule, kCreateVideoEncoderSymbol, why);
  if (symbol == nullptr) {
    error = "video formats are not available: " + why;
    return nullptr;
  }
  const auto create = reinterpret_cast<CreateVideoEncoderFunction>(symbol);
  std::unique_ptr<MediaEncoder> encoder(create(settings, error));
  return encoder;
#endif
}

Recorder::~Recorder() {
  Wait();
}

// Resource limits: memory or a thread that cannot be had is a failed output,
// with nothing left behind, never an abort.
int Recorder::Start(const Target& target, const EncoderSettings& settings, std::string& error) {
  std::string cause;
  try {
    return Begin(target, settings, error);
  } catch (const std::bad_alloc&) {
    cause = std::strerror(ENOMEM);
  } catch (const std::system_error& e) {
    cause = std::string("cannot start the encoder's thread: ") + std::strerror(e.code().value());
  }
  encoder_.reset();
  if (!temporary_.empty()) unlink(temporary_.c_str());
  error = "cannot write " + (target.path.empty() ? "a recording in " + target.dir : target.path) +
          ": " + cause;
  return kExitOutput;
}

int Recorder::Begin(const Target& target, const EncoderSettings& settings, std::string& error) {
  target_ = target;
  extension_ = ExtensionOf(settings.format);
  const std::string name =
      target.path.empty() ? target.dir + "/vorlund." + extension_ : target.path;
  encoder_ = CreateEncoder(settings, error);
  if (encoder_ == nullptr) return kExitUsage;
  if (!MakeTemporaryFile(name, temporary_, error)) return kExitOutput;
  if (!encoder_->Open(temporary_, error)) {
    error = "cannot write " + name + ": " + error;
    encoder_.reset();
    unlink(temporary_.c_str());
    return kExitOutput;
  }
  dropWhenFull_ = settings.realTime;
  step_ = encoder_->FrameStep();
  capacity_ = dropWhenFull_ ? kRealTimeQueue : kHeadlessQueue;
  worker_ = std::thread([this] { Work(); });
  return 0;
}

bool Recorder::Offer() {
  const bool take = offered_++ % step_ == 0;
  std::unique_lock lock(mutex_);
  if (failed_) return false;
  if (!take || closing_) return true;
  if (queue_.size() >= capacity_) {
    if (dropWhenFull_) {
      ++dropped_;
      return true;
    }
    changed_.wait(lock, [this] { return queue_.size() < capacity_ || failed_; });
    if (failed_) return false;
  }
  std::unique_ptr<VideoFrame> frame;
  if (!spare_.empty()) {
    frame = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  if (frame == nullptr) {
    try {
      frame = std::make_unique<VideoFrame>();
    } catch (const std::bad_alloc&) {
      // The worker gives up the file and says why when it is waited for.
      lock.lock();
      outOfMemory_ = closing_ = true;
      changed_.notify_all();
      return false;
    }
  }
  TakeFrame(*frame);
  lock.lock();
  queue_.push_back(std::move(frame));
  changed_.notify_all();
  return true;
}

void Recorder::Close() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  changed_.notify_all();
}

void Recorder::Work() {
  std::string error;
  bool ok = true;
  for (;;) {
    std::unique_ptr<VideoFrame> frame;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) break;
      frame = std::move(queue_.front());
      queue_.erase(queue_.begin());
    }
    try {
      ok = encoder_->Write(*frame, error);
    } catch (const std::bad_alloc&) {
      ok = false;
      error = std::strerror(ENOMEM);
    }
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(frame));
    changed_.notify_all();
    if (!ok) break;
    ++encoded_;
  }
  const std::string shown = target_.path.empty() ? "a recording in " + target_.dir : target_.path;
  if (std::lock_guard lock(mutex_); ok && outOfMemory_) {
    ok = false;
    error = std::strerror(ENOMEM);
  }
  if (!ok) {
    error = "cannot write " + shown + ": " + error;
  } else if (encoded_ == 0) {
    ok = false;
    error = "no frame was recorded for " + shown;
  } else if (!encoder_->Close(error)) {
    ok = false;
    error = "cannot write " + shown + ": " + error;
  }
  encoder_.reset();
  if (ok && target_.path.empty()) {
    ok = ClaimNumberedName(temporary_, target_.dir, extension_, saved_, error);
  } else if (ok) {
    saved_ = target_.path;
    if (std::rename(temporary_.c_str(), saved_.c_str()) != 0) {
      ok = false;
      error = "cannot write " + shown + ": " + std::strerror(errno);
    }
  }
  std::lock_guard lock(mutex_);
  if (ok) {
    std::fprintf(stderr, "vorlund: recorded %llu frames to %s\n",
                 static_cast<unsigned long long>(encoded_), saved_.c_str());
    if (dropped_ > 0) {
      std::fprintf(stderr,
                   "vorlund: %llu frames were dropped from %s: the encoder could not keep up\n",
                   static_cast<unsigned long long>(dropped_), saved_.c_str());
    }
  } else {
    unlink(temporary_.c_str());
    std::fprintf(stderr, "vorlund: %s\n", error.c_str());
    failed_ = true;
  }
  changed_.notify_all();
}

bool Recorder::Wait() {
  if (!worker_.joinable()) return !failed_;
  Close();
  worker_.join();
  return !failed_;
}

}  // namespace host
