#include "frontend/capture/record_plan.h"

#include <algorithm>
#include <array>

#include "pc/vga_timing.h"
#include "pc/video.h"

namespace host::capture {
namespace {

struct NamedSize {
  const char* name;
  Size frame;
};
constexpr std::array<NamedSize, 3> kNamedSizes = {
    {{"1080p", {1920, 1080}}, {"1440p", {2560, 1440}}, {"4k", {3840, 2160}}}};

std::string SizeText(Size size) {
  return std::to_string(size.w) + "x" + std::to_string(size.h);
}

// A whole number of at most five digits, else nothing.
std::optional<int> Dimension(const std::string& text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// The GIF's sizes: whole-pixel repeats of the picture, so every frame keeps
// its exact palette.
bool GifSizeFits(Size frame, Aspect aspect) {
  if (frame == Size{320, 200}) return true;
  if (aspect == Aspect::kFourThree) return frame == Size{320, 240} || frame == Size{640, 480};
  return frame == Size{640, 400};
}

bool Video(MediaFormat format) {
  return format != MediaFormat::kGif;
}

// 4:2:0 formats: the picture's place and size on even pixels, so that a
// chroma sample never straddles the border.
Rect EvenPictureRect(Size frame, Aspect aspect) {
  Rect rect = PictureRect(frame, aspect);
  rect.w -= rect.w % 2;
  rect.h -= rect.h % 2;
  rect.x = (frame.w - rect.w) / 2;
  rect.y = (frame.h - rect.h) / 2;
  rect.x -= rect.x % 2;
  rect.y -= rect.y % 2;
  return rect;
}

}  // namespace

const char* RecordSizeNames() {
  return "native, 1080p, 1440p, 4k or WxH";
}

Result<RecordSize> ParseRecordSize(const std::string& text) {
  const std::string name = "--record-size " + text;
  if (text == "native") return RecordSize{RecordSize::Kind::kNative, {320, 200}};
  for (const NamedSize& named : kNamedSizes) {
    if (text == named.name) return RecordSize{RecordSize::Kind::kFrame, named.frame};
  }
  const std::size_t x = text.find('x');
  const std::optional<int> w = x == std::string::npos ? std::nullopt : Dimension(text.substr(0, x));
  const std::optional<int> h =
      x == std::string::npos ? std::nullopt : Dimension(text.substr(x + 1));
  if (!w || !h) return Error::Usage(name + ": not a size; give " + RecordSizeNames());
  const Size frame{*w, *h};
  if (frame.w % 2 != 0 || frame.h % 2 != 0) {
    return Error::Usage(
        name + ": odd; width and height must be even (video keeps colour per 2 x 2 pixels)");
  }
  if (frame.w < kSmallestRecording.w || frame.h < kSmallestRecording.h) {
    return Error::Usage(name + ": smaller than the picture's " + SizeText(kSmallestRecording));
  }
  if (frame.w > kLargestRecording.w || frame.h > kLargestRecording.h) {
    return Error::Usage(name + ": larger than 8K (" + SizeText(kLargestRecording) + ")");
  }
  return RecordSize{RecordSize::Kind::kFrame, frame};
}

Status PlanRecording(MediaFormat format, const RecordRequest& request, RecordPlan& plan) {
  plan = RecordPlan{};
  EncoderSettings& e = plan.encoder;
  e.format = format;
  e.realTime = request.realTime;
  const std::string extension = ExtensionOf(format);
  const bool fourThree = request.aspect == Aspect::kFourThree;
  if (request.upload && format != MediaFormat::kMp4 && format != MediaFormat::kWebm) {
    return Status::Usage("--record-preset upload makes MP4 or WebM, not " + extension);
  }

  // The frame: as asked, else the preset's or the format's own.
  RecordSize size = request.size;
  if (size.kind == RecordSize::Kind::kDefault && request.upload) {
    size = {RecordSize::Kind::kFrame, {3840, 2160}};
  }
  const bool native = size.kind == RecordSize::Kind::kNative ||
                      (size.kind == RecordSize::Kind::kDefault &&
                       (format == MediaFormat::kAvi || format == MediaFormat::kMkv));
  Size frame = size.frame;
  if (native) {
    frame = {320, 200};
  } else if (size.kind == RecordSize::Kind::kDefault) {
    frame = format == MediaFormat::kGif ? Size{640, fourThree ? 480 : 400}
                                        : Size{1280, fourThree ? 960 : 800};
  }
  if (format == MediaFormat::kGif && !GifSizeFits(frame, request.aspect)) {
    return Status::Usage("--record-size " + SizeText(frame) + ": a GIF is native (320x200), " +
                         (fourThree ? "320x240 or 640x480" : "or 640x400 with --aspect square") +
                         ", whole-pixel repeats that keep every frame's palette");
  }
  e.width = frame.w;
  e.height = frame.h;
  if (native && fourThree) {
    e.aspectNum = 5;
    e.aspectDen = 6;
  }
  // AVI and MKV keep the indices or their colours as they are at the native
  // size; everything else is drawn by the scaler (the GIF by its repeats).
  e.scaled = format != MediaFormat::kGif &&
             !(native && (format == MediaFormat::kAvi || format == MediaFormat::kMkv));
  plan.filter = request.filter.value_or(Filter::kSharp);
  plan.picture = native ? Rect{0, 0, 320, 200} : EvenPictureRect(frame, request.aspect);
  if (format == MediaFormat::kMp4 || format == MediaFormat::kWebm) {
    // 4:2:0: the pre-scale rounded down to even factors, so more seams
    // between source pixels fall between two chroma samples (the worst
    // colour error measured lower, docs/recording.md).
    const Size k = Prescale({plan.picture.w, plan.picture.h}, plan.filter);
    plan.prescale = {std::max(1, k.w - k.w % 2), std::max(1, k.h - k.h % 2)};
  }

  // The rate: the GIF keeps its own delays.
  int fps = request.fps != 0 ? request.fps : request.upload ? 60 : 70;
  if (!Video(format)) fps = 70;
  plan.fps = fps;
  plan.blend = fps != 70 && request.blend;
  if (fps != 70) {
    e.rateNum = fps;
    e.rateDen = 1;
  }
  const int defaultQuality = format == MediaFormat::kWebm ? 31 : 18;
  e.quality = request.quality.value_or(defaultQuality);
  return {};
}

std::uint64_t SourceFrameAt(std::uint64_t j, int fps) {
  return j * pc::kDotClockHz / (pc::kDotsPerFrame * static_cast<std::uint64_t>(fps));
}

std::uint64_t OutputFrames(std::uint64_t sourceFrames, int fps) {
  const std::uint64_t end = sourceFrames * pc::kDotsPerFrame * static_cast<std::uint64_t>(fps);
  return (end + pc::kDotClockHz - 1) / pc::kDotClockHz;
}

std::uint32_t BlendShare(std::uint64_t j, std::uint64_t i, int fps) {
  // Time in 1/fps of a dot: output frame j spans [j C, (j + 1) C), source
  // frame i spans [i D fps, (i + 1) D fps).
  const std::uint64_t c = pc::kDotClockHz;
  const std::uint64_t d = pc::kDotsPerFrame * static_cast<std::uint64_t>(fps);
  const std::uint64_t start = j * c;
  const std::uint64_t from = std::max(start, i * d);
  const std::uint64_t to = std::min(start + c, (i + 1) * d);
  if (from >= to) return 0;
  // Whole 256ths of the interval up to a moment, so the shares add up.
  const auto upTo = [&](std::uint64_t t) { return (t - start) * 256 / c; };
  return static_cast<std::uint32_t>(upTo(to) - upTo(from));
}

}  // namespace host::capture
