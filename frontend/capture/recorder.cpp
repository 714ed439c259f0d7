#include "frontend/capture/recorder.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>

#include "frontend/base/modules.h"
#include "frontend/base/quote.h"
#include "frontend/capture/gif_encoder.h"
#include "frontend/capture/picture_libraries.h"
#include "frontend/capture/resource_guard.h"
#include "frontend/capture/screenshot.h"
#include "frontend/capture/video_table.h"
#include "pc/vga_timing.h"

namespace host::capture {
namespace {

// About a quarter of a second of frames in a headless run (a small memory
// footprint), two seconds in a window.
constexpr std::size_t kHeadlessQueue = 16;
constexpr std::size_t kRealTimeQueue = 140;

// What a mixed frame stands for: only its picture counts.
const VideoFrame kMixedFrame{};

}  // namespace

#ifndef VORLUND_VIDEO_MISSING
namespace {

static_assert(sizeof(pc::Palette8) == 3 * 256, "a palette is 256 RGB triples, nothing between");

// A recording made by the video module, through its table.
class ModuleEncoder : public MediaEncoder {
 public:
  ModuleEncoder(const VorlundVideoTable& table, VorlundVideoEncoder* encoder)
      : table_(table), encoder_(encoder) {}
  ~ModuleEncoder() override { table_.destroy(encoder_); }
  ModuleEncoder(const ModuleEncoder&) = delete;
  ModuleEncoder& operator=(const ModuleEncoder&) = delete;

  Status Open(int fd) override { return Said(table_.open(encoder_, fd, &error_)); }
  Status Write(const VideoFrame& frame, const std::uint32_t* picture) override {
    return Said(table_.write(encoder_, frame.pixels.data(), frame.palette.data()->data(), picture,
                             &error_));
  }
  Status Close() override { return Said(table_.close(encoder_, &error_)); }

 private:
  // What the module's function said: done, or the reason in its text.
  Status Said(int done) const {
    if (done == 0) return Status::Output(error_.text);
    return {};
  }

  const VorlundVideoTable& table_;
  VorlundVideoEncoder* encoder_;
  VorlundModuleError error_{};
};

std::uint32_t VideoFormat(MediaFormat format) {
  switch (format) {
    case MediaFormat::kAvi:
      return VORLUND_VIDEO_AVI;
    case MediaFormat::kMp4:
      return VORLUND_VIDEO_MP4;
    case MediaFormat::kWebm:
      return VORLUND_VIDEO_WEBM;
    default:
      return VORLUND_VIDEO_MKV;
  }
}

}  // namespace
#endif

Result<std::unique_ptr<MediaEncoder>> CreateEncoder(const EncoderSettings& settings) {
  if (settings.format == MediaFormat::kGif) {
    // giflib is loaded here, so that a machine without it refuses a GIF
    // before anything is made.
    if (const Result<const GifLibrary*> gif = LoadGif(); !gif.ok()) return gif.error();
    return std::unique_ptr<MediaEncoder>(std::make_unique<GifEncoder>(settings));
  }
#ifdef VORLUND_VIDEO_MISSING
  return Error::Usage(std::string("this build has no video formats: ") + VORLUND_VIDEO_MISSING +
                      " not found when it was built (PNG and GIF work)");
#else
  const Result<const VorlundVideoTable*> loaded = LoadModule<VorlundVideoTable>(
      VORLUND_VIDEO_MODULE, VORLUND_MODULE_VIDEO, VORLUND_VIDEO_INTERFACE);
  if (!loaded.ok()) return loaded.error().Prefixed("video formats are not available: ");
  const VorlundVideoTable* table = loaded.value();
  const VorlundVideoSettings chosen{VideoFormat(settings.format),
                                    static_cast<std::int32_t>(settings.quality),
                                    settings.realTime ? 1u : 0u,
                                    settings.width,
                                    settings.height,
                                    settings.scaled ? 1u : 0u,
                                    settings.aspectNum,
                                    settings.aspectDen,
                                    settings.rateNum,
                                    settings.rateDen};
  VorlundModuleError refused{};
  VorlundVideoEncoder* encoder = table->create(&chosen, &refused);
  if (encoder == nullptr) {
    return Error::Usage(refused.text);
  }
  return std::unique_ptr<MediaEncoder>(std::make_unique<ModuleEncoder>(*table, encoder));
#endif
}

Recorder::~Recorder() {
  Wait();
}

std::string Recorder::Shown() const {
  return target_.path.empty() ? "a recording in " + Printable(target_.dir)
                              : Printable(target_.path);
}

Status Recorder::Start(const Target& target, const RecordPlan& plan) {
  // Memory that cannot be had fails the recording, leaving nothing.
  Status status;
  try {
    status = Begin(target, plan);
  } catch (const std::bad_alloc& e) {
    status = Status::Output("cannot write " + Shown() + ": " + ResourceCause(e));
  }
  if (!status.ok() && !worker_.joinable()) {
    encoder_.reset();
    file_.Discard();
  }
  return status;
}

Status Recorder::Begin(const Target& target, const RecordPlan& plan) {
  target_ = target;
  plan_ = plan;
  // Mixing frames makes colours of their own: the frames go as pictures.
  if (plan_.blend) plan_.encoder.scaled = true;
  const EncoderSettings& settings = plan_.encoder;
  if (settings.scaled) {
    const std::size_t pixels = static_cast<std::size_t>(settings.width) * settings.height;
    picture_.assign(pixels, 0xFF000000u);
    scaler_.Configure({plan_.picture.w, plan_.picture.h}, plan_.filter, plan_.prescale);
    if (plan_.blend) {
      blendSum_.assign(pixels * 4, 0);
      blended_.assign(pixels, 0xFF000000u);
    }
  }
  extension_ = ExtensionOf(settings.format);
  Result<std::unique_ptr<MediaEncoder>> encoder = CreateEncoder(settings);
  if (!encoder.ok()) return encoder.error();
  encoder_ = std::move(encoder.value());
  const std::string dir = target.path.empty() ? target.dir : FolderOf(target.path);
  if (Status status = OutputFile::Create(dir, file_); !status.ok()) {
    return status.Prefixed("cannot write in " + Printable(dir) + ": ");
  }
  const Status opened = Guarded([&] { return encoder_->Open(file_.fd()); });
  if (!opened.ok()) return opened.Prefixed("cannot write " + Shown() + ": ");
  dropWhenFull_ = settings.realTime;
  step_ = encoder_->FrameStep();
  capacity_ = dropWhenFull_ ? kRealTimeQueue : kHeadlessQueue;
  queue_.reserve(capacity_);
  spare_.reserve(capacity_ + 1);
  try {
    worker_ = std::thread([this] { Work(); });
  } catch (const std::system_error& e) {
    // No thread to be had (a process or thread limit, or no memory for its stack).
    return Status::Output("cannot start the recording's thread: " + std::string(ResourceCause(e)));
  }
  return {};
}

bool Recorder::Offer(const pc::Screen& screen) {
  bool take = true;
  if (step_ > 1) {
    take = offered_ % step_ == 0;
  } else if (plan_.fps != 70 && !plan_.blend) {
    // The frame on screen when the next output frame starts, and no other.
    take = SourceFrameAt(nextOutput_, plan_.fps) == offered_;
    if (take) ++nextOutput_;
  }
  ++offered_;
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
    frame.reset(new (std::nothrow) VideoFrame);
    if (frame == nullptr) {
      // The worker gives the file up and says why.
      lock.lock();
      outOfMemory_ = closing_ = true;
      changed_.notify_all();
      return true;
    }
  }
  TakeFrame(screen, *frame);
  lock.lock();
  queue_.push_back(std::move(frame));  // within the capacity reserved at the start
  changed_.notify_all();
  return true;
}
void Recorder::Close() {
  std::lock_guard lock(mutex_);
  closing_ = true;
  changed_.notify_all();
}

bool Recorder::Done() {
  if (!worker_.joinable()) return true;
  std::lock_guard lock(mutex_);
  return done_;
}

void Recorder::Work() {
  struct Through {
    Recorder& self;
    ~Through() {
      std::lock_guard lock(self.mutex_);
      self.done_ = true;
    }
  } through{*this};
  try {
    Encode();
  } catch (const std::bad_alloc&) {
    // Not even the words of a message could be had here: the file goes, and
    // Wait says why from the owner's thread.
    std::lock_guard lock(mutex_);
    encoder_.reset();
    file_.Discard();
    // A file that got its name before the note about it failed goes too:
    // the run says the recording failed.
    if (committed_) unlink(saved_.c_str());
    failed_ = unsaid_ = true;
    changed_.notify_all();
  }
}

void Recorder::Encode() {
  Announce(Save(EncodeQueued()));
}

Status Recorder::EncodeQueued() {
  for (;;) {
    std::unique_ptr<VideoFrame> frame;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !queue_.empty() || closing_; });
      if (queue_.empty()) break;
      frame = std::move(queue_.front());
      queue_.erase(queue_.begin());
    }
    Status written = Guarded([&] { return Record(*frame); });
    std::lock_guard lock(mutex_);
    spare_.push_back(std::move(frame));  // within the capacity reserved at the start
    changed_.notify_all();
    if (!written.ok()) return written;
  }
  if (Status flushed = Guarded([&] { return FlushBlend(); }); !flushed.ok()) return flushed;
  if (std::lock_guard lock(mutex_); outOfMemory_) return Error::System(ENOMEM);
  return {};
}

Status Recorder::Save(const Status& encoded) {
  Status saved = encoded.Prefixed("cannot write " + Shown() + ": ");
  if (saved.ok() && encoded_ == 0) {
    // Nothing was asked of it that failed (the run ended before its first
    // frame): no file, a note, and the run's exit code stays.
    encoder_.reset();
    file_.Discard();
    std::lock_guard lock(mutex_);
    events_.Add(CaptureEvent::Kind::kRecordingFailed, false,
                target_.origin + "no frame was recorded for " + Shown() + ": nothing was saved");
    changed_.notify_all();
    noted_ = true;  // said already: Announce has nothing to add
    return Status::Output("no frame was recorded");
  }
  if (saved.ok()) {
    saved = Guarded([&] { return encoder_->Close(); }).Prefixed("cannot write " + Shown() + ": ");
  }
  encoder_.reset();
  saved_ = target_.path;
  if (saved.ok() && target_.path.empty()) {
    saved = Guarded([&] {
              return file_.CommitNumbered(extension_, saved_);
            }).Prefixed("cannot save in " + Printable(target_.dir) + ": ");
  } else if (saved.ok()) {
    saved = file_.CommitAs(target_.path).Prefixed("cannot write " + Shown() + ": ");
  }
  committed_ = saved.ok();
  return saved;
}

void Recorder::Announce(const Status& outcome) {
  if (noted_) return;
  const std::string& saved = saved_;
  std::lock_guard lock(mutex_);
  if (outcome.ok()) {
    // Each recorded frame stands for `step_` refreshes of the VGA, or 1/fps s.
    const std::uint64_t lengthNs =
        plan_.fps == 70 ? pc::TimeOfDot(encoded_ * step_ * pc::kDotsPerFrame)
                        : encoded_ * 1'000'000'000u / static_cast<std::uint64_t>(plan_.fps);
    events_.Add(CaptureEvent::Kind::kRecordingSaved, false,
                "recorded " + std::to_string(encoded_) + " frames to " + Printable(saved), saved,
                lengthNs, encoded_);
    if (dropped_ > 0) {
      events_.Add(CaptureEvent::Kind::kFramesDropped, false,
                  std::to_string(dropped_) + " frames were dropped from " + Printable(saved) +
                      ": the encoder could not keep up",
                  saved, 0, dropped_);
    }
  } else {
    file_.Discard();
    events_.Add(CaptureEvent::Kind::kRecordingFailed, true, target_.origin + outcome.message());
    failed_ = true;
  }
  changed_.notify_all();
}

Status Recorder::Put(const VideoFrame& frame, const std::uint32_t* picture) {
  if (Status written = encoder_->Write(frame, picture); !written.ok()) return written;
  ++encoded_;
  return {};
}

Status Recorder::Record(const VideoFrame& frame) {
  const EncoderSettings& settings = plan_.encoder;
  const std::uint32_t* picture = nullptr;
  if (settings.scaled) {
    const std::size_t pitch = static_cast<std::size_t>(settings.width);
    std::uint32_t* corner = picture_.data() + static_cast<std::size_t>(plan_.picture.y) * pitch +
                            static_cast<std::size_t>(plan_.picture.x);
    scaler_.Draw(frame.pixels.data(), frame.palette, corner, pitch * sizeof *corner);
    picture = picture_.data();
  }
  const std::uint64_t i = source_++;
  if (!plan_.blend) return Put(frame, picture);
  // The frame's share of each output frame it shows in: of the one under way,
  // and of the next when it shows past the end of that one.
  const auto d = pc::kDotsPerFrame * static_cast<std::uint64_t>(plan_.fps);
  for (;;) {
    const std::uint32_t share = BlendShare(blendOutput_, i, plan_.fps);
    if (share > 0) {
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(picture);
      const auto weight = static_cast<std::uint16_t>(share);
      for (std::size_t k = 0; k < blendSum_.size(); ++k) {
        // At most 256 * 255 in all: the sum fits 16 bits.
        blendSum_[k] = static_cast<std::uint16_t>(blendSum_[k] + bytes[k] * weight);
      }
      blendShares_ += share;
    }
    if ((i + 1) * d < (blendOutput_ + 1) * pc::kDotClockHz) return {};
    if (Status flushed = FlushBlend(); !flushed.ok()) return flushed;
  }
}

Status Recorder::FlushBlend() {
  if (!plan_.blend || blendShares_ == 0) return {};
  // Whole output frames have 256 shares; the last one of a recording may
  // have fewer, and is made of those.
  const std::uint32_t shares = blendShares_;
  auto* out = reinterpret_cast<std::uint8_t*>(blended_.data());
  for (std::size_t k = 0; k < blendSum_.size(); ++k) {
    out[k] = static_cast<std::uint8_t>((blendSum_[k] + shares / 2) / shares);
    blendSum_[k] = 0;
  }
  for (std::uint32_t& pixel : blended_) pixel |= 0xFF000000u;
  blendShares_ = 0;
  ++blendOutput_;
  return Put(kMixedFrame, blended_.data());
}

bool Recorder::Wait() {
  if (!worker_.joinable()) return !failed_;
  Close();
  worker_.join();
  if (unsaid_) {
    unsaid_ = false;
    try {
      events_.Add(CaptureEvent::Kind::kRecordingFailed, true,
                  target_.origin + "cannot write " + Shown() + ": " + std::strerror(ENOMEM));
    } catch (const std::bad_alloc&) {
      // The exit code alone tells.
    }
  }
  return !failed_;
}

}  // namespace host::capture
