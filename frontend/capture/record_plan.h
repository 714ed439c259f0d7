// What a recording makes, from what the command line asks: the frame size
// (--record-size), the filter and the picture's shape in it (--filter,
// --aspect), the frame rate and how it is reached (--record-fps,
// --record-fps-mode), the quality, and the upload preset. Checked before the
// run, so that a request no format can meet is refused with one line and
// nothing is written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontend/capture/media_encoder.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/platform/result.h"

namespace host::capture {

// --record-size: the format's own size, the 320 x 200 picture as it is, or a
// frame of a given size.
struct RecordSize {
  enum class Kind { kDefault, kNative, kFrame };
  Kind kind = Kind::kDefault;
  Size frame{};
  bool operator==(const RecordSize&) const = default;
};

// The frame sizes a recording may have: even, from 320 x 200 to 8K.
inline constexpr Size kSmallestRecording{320, 200};
inline constexpr Size kLargestRecording{7680, 4320};

// "WxH", "1080p", "1440p", "4k" or "native", or a usage error of one line.
Result<RecordSize> ParseRecordSize(const std::string& text);
// "native, 1080p, 1440p, 4k or WxH"
const char* RecordSizeNames();

struct RecordRequest {
  RecordSize size;
  int fps = 0;                 // 70, 60 or 30; 0: not given (70)
  bool blend = false;          // --record-fps-mode blend
  bool upload = false;         // --record-preset upload: 4k, 60 fps, sharp, CRF 18
  std::optional<int> quality;  // --quality
  std::optional<Filter> filter;
  Aspect aspect = Aspect::kFourThree;
  bool realTime = false;  // a window's recording
};

struct RecordPlan {
  EncoderSettings encoder;
  Filter filter = Filter::kSharp;
  Rect picture{};      // where the picture goes in the frame; the rest is black
  Size prescale{};     // sharp's integer pre-scale; empty: the window's
  int fps = 70;        // 70 keeps every presented frame
  bool blend = false;  // 60 and 30: mix the frames on screen instead of taking one
};

// The recording of `format` that `request` asks for, or a usage failure
// naming the option that cannot be met.
Status PlanRecording(MediaFormat format, const RecordRequest& request, RecordPlan& plan);

// Frame rates below the VGA's 70.086 Hz take, for output frame j (from 0),
// the source frame on screen at j / fps s: source frame i shows from i
// refreshes on, so it is frame floor(j * 25,175,000 / (359,200 * fps)).
std::uint64_t SourceFrameAt(std::uint64_t j, int fps);
// How many output frames `sourceFrames` give: those that start while the
// last source frame is still on screen.
std::uint64_t OutputFrames(std::uint64_t sourceFrames, int fps);
// The share of source frame i in output frame j, in 1/256ths, for blending:
// how long i shows during j's 1/fps s. The shares of the frames of one output
// frame add up to 256.
std::uint32_t BlendShare(std::uint64_t j, std::uint64_t i, int fps);

}  // namespace host::capture
