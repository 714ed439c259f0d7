/*
 * Turns a run of indexed frames into an animated GIF, one picture behind its input: Write holds
 * the newest picture while its delay can still grow, and PutWaiting draws it when the next one
 * differs or Close is called. Each drawing is worked out against shown_, the picture the canvas
 * holds. giflib hands its bytes back through WriteGifBytes, which gathers them in pending_ for
 * Flush to send to the file descriptor. The first failed write stays in writeErrno_, and Failed
 * reports it ahead of giflib's own code. Open has to succeed before Write.
 */
#include "frontend/capture/gif_encoder.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "frontend/capture/picture_libraries.h"
#include "frontend/capture/upscale.h"
#include "frontend/platform/files.h"
#include "pc/vga_timing.h"

namespace host::capture {

namespace {
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
}  // namespace

// giflib takes a result other than `size` as a failed write. After one error nothing more is
// gathered, so pending_ stops growing even if giflib goes on calling.
int WriteGifBytes(GifFileType* gif, const std::uint8_t* bytes, int size) {
  auto* encoder = static_cast<GifEncoder*>(gif->UserData);
  if (encoder->writeErrno_ != 0) return 0;
  encoder->pending_.insert(encoder->pending_.end(), bytes, bytes + size);
  if (encoder->pending_.size() >= kFlushBytes && !encoder->Flush()) return 0;
  return size;
}

bool GifEncoder::Flush() {
  writeErrno_ = WriteFileAll(fd_, pending_.data(), pending_.size()).cause();
  if (writeErrno_ != 0) return false;
  pending_.clear();
  return true;
}

namespace {

// giflib wants a function with C linkage, while GifEncoder's friend is WriteGifBytes, so this one
// only passes the call on.
extern "C" int WriteGifCallback(GifFileType* gif, const GifByteType* bytes, int size) {
  return WriteGifBytes(gif, bytes, size);
}

}  // namespace

namespace {

// The repeats that make a frame of `width` x `height`.
ScalePattern PatternOf(int width, int height) {
  // The repeats cover five source rows at a time: 1 + 1 + 1 + 1 + 2 is 6 output rows, so 200 rows
  // become 240.
  if (width == 320)
    return height == 240 ? ScalePattern{1, {1, 1, 1, 1, 2}} : ScalePattern{1, {1, 1, 1, 1, 1}};
  return height == 400 ? ScalePattern{2, {2, 2, 2, 2, 2}} : kScale2x24;
}

// The colour a pixel of `frame` shows.
std::array<std::uint8_t, 3> ColourAt(const VideoFrame& frame, std::size_t pixel) {
  // Frames are compared by colour and not by index, because the palette can change under the same
  // indices.
  return frame.palette[frame.pixels[pixel]];
}

}  // namespace

// Adds up code sizes without producing any codes: it follows the prefixes through table_ as an
// encoder would.
std::size_t GifEncoder::LzwCounter::Bits(const std::uint8_t* pixels, std::size_t width,
                                         std::size_t height, std::size_t stride, int depth) {
  // GIF's LZW as giflib writes it: codes grow from depth + 1 bits to 12, and
  // a clear code starts the table again when it is full.
  const std::uint32_t minimum = static_cast<std::uint32_t>(std::max(depth, 2));
  const std::uint32_t clear = 1u << minimum;
  if (table_.empty()) table_.assign(std::size_t{4096} * 256, 0);
  const auto reset = [&](std::uint32_t& next, std::uint32_t& size) {
    // A new generation makes every slot of the earlier table stale at once, which saves clearing
    // about a million entries at each reset.
    ++generation_;
    // The clear code and the end code after it are taken. With depth 8 they are 256 and 257, so
    // the first new code is 258, at 9 bits.
    next = clear + 2;
    size = minimum + 1;
  };
  std::uint32_t next = 0;
  std::uint32_t size = 0;
  reset(next, size);
  std::size_t bits = size;  // the first clear code
  // Negative until the first pixel is read. It is not reset at a row's end, so runs go on from one
  // row to the next.
  std::int32_t prefix = -1;
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint8_t* row = pixels + y * stride;
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint8_t c = row[x];
      if (prefix < 0) {
        prefix = c;
        continue;
      }
      std::uint32_t& slot = table_[static_cast<std::size_t>(prefix) * 256 + c];
      if (slot >> 12 == generation_) {
        prefix = static_cast<std::int32_t>(slot & 0xFFFu);
        continue;
      }
      bits += size;  // the code of the prefix
      if (next < 4096) {
        slot = generation_ << 12 | next;
        ++next;
        // At depth 8, handing out code 512 makes `next` 513, and codes from then on take 10 bits.
        if (next > (1u << size) && size < 12) ++size;
      } else {
        bits += size;  // a clear code
        reset(next, size);
      }
      prefix = c;
    }
  }
  return bits + 2 * size;  // the last code and the end code
}

GifEncoder::GifEncoder(const EncoderSettings& settings)
    : scale_(PatternOf(settings.width, settings.height)),
      native_(settings.width == 320 && settings.height == 200),
      scaled_(std::size_t{PatternOf(settings.width, settings.height).width()} *
              PatternOf(settings.width, settings.height).height()),
      alternative_(scaled_.size()) {
  rowStart_.reserve(pc::kScreenHeight + 1);
  // For 320 x 240 the first starts are 0, 1, 2, 3, 4, 6: source row 4 is drawn twice.
  std::uint32_t row = 0;
  for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
    rowStart_.push_back(row);
    row += scale_.rows[y % 5];
  }
  // The end entry lets PutWaiting look up `bottom` even when the rectangle reaches the last row.
  rowStart_.push_back(row);
}

// gif_ is still set only if Close did not get as far as closing it. Closing here can still call
// WriteGifCallback, which uses this object's members, so it must happen in the destructor's body.
GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) gifLib_->closeFile(gif_, nullptr);
  if (colours_ != nullptr) gifLib_->freeMapObject(colours_);
}

// Taking the difference of two rounded starts keeps rounding errors from adding up. The starts 0,
// 3, 6, 9, 11 give the delays 3, 3, 3, 2.
std::uint16_t GifEncoder::DelayOf(std::uint64_t k) {
  // Start of GIF frame k in hundredths: k * 2 refreshes * 100 * 359,200 /
  // 25,175,000 = k * 14,368 / 5,035, rounded to nearest.
  const auto start = [](std::uint64_t n) { return (n * 2 * 14'368 + 5'035) / (2 * 5'035); };
  static_assert(pc::kDotsPerFrame * 200 / 5'000 == 14'368 && pc::kDotClockHz / 5'000 == 5'035);
  return static_cast<std::uint16_t>(start(k + 1) - start(k));
}

Status GifEncoder::Failed(int code) const {
  if (writeErrno_ != 0) return Error::System(writeErrno_);
  const char* reason = gifLib_->errorString(code);
  return Status::Output(std::string("giflib: ") + (reason != nullptr ? reason : "GIF error"));
}

Status GifEncoder::Open(int fd) {
  const Result<const GifLibrary*> loaded = LoadGif();
  if (!loaded.ok()) return loaded.error();
  gifLib_ = loaded.value();
  fd_ = fd;
  // The spare room is for the block that carries pending_ past the flush limit.
  pending_.reserve(kFlushBytes + 1024);
  int code = 0;
  gif_ = gifLib_->open(this, WriteGifCallback, &code);
  if (gif_ == nullptr) return Failed(code);
  colours_ = gifLib_->makeMapObject(256, nullptr);
  if (colours_ == nullptr) return Failed(E_GIF_ERR_NOT_ENOUGH_MEM);
  // Transparency, delays and looping are extensions of GIF89a.
  gifLib_->setGifVersion(gif_, true);
  // The pixel aspect field: (38 + 15) / 64, the nearest to 5:6.
  if (native_) gif_->AspectByte = 38;
  if (gifLib_->putScreenDesc(gif_, static_cast<int>(scale_.width()),
                             static_cast<int>(scale_.height()), 8, 0, nullptr) == GIF_ERROR) {
    return Failed(gif_->Error);
  }
  // NETSCAPE2.0 application extension: loop forever.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (gifLib_->putExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      gifLib_->putExtensionBlock(gif_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      gifLib_->putExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      gifLib_->putExtensionTrailer(gif_) == GIF_ERROR) {
    return Failed(gif_->Error);
  }
  return {};
}

Status GifEncoder::Write(const VideoFrame& frame, const std::uint32_t* /*picture*/) {
  // The count advances for a merged frame too, so delays follow the time of the frames offered and
  // not the number drawn.
  const std::uint16_t delay = DelayOf(written_++);
  if (hasWaiting_) {
    bool same = true;
    for (std::size_t p = 0; p < pc::kScreenBytes && same; ++p) {
      same = ColourAt(frame, p) == ColourAt(waiting_, p);
    }
    // The same picture: it shows longer (within the 16 bits of a delay).
    if (same && waitingDelay_ + delay <= 0xFFFFu) {
      waitingDelay_ += delay;
      return {};
    }
    // The held picture has to be drawn before waiting_ is overwritten below.
    if (Status put = PutWaiting(); !put.ok()) return put;
  }
  waiting_ = frame;
  waitingDelay_ = delay;
  hasWaiting_ = true;
  return {};
}

// Finds what changed, draws that rectangle in one or two ways, and writes the control block, the
// colour table and the rows. For the first frame `kept` stays all false, so the whole picture is
// drawn with no transparent index.
Status GifEncoder::PutWaiting() {
  const VideoFrame& frame = waiting_;
  // The source rectangle whose colours changed, and whether any pixel in it
  // kept its colour.
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  std::uint32_t right = pc::kScreenWidth;
  std::uint32_t bottom = pc::kScreenHeight;
  std::array<bool, pc::kScreenBytes> kept{};
  bool anyKept = false;
  if (shownValid_) {
    // Starts inside out, so the first changed pixel sets all four sides. `right` and `bottom` are
    // exclusive, and `right` still 0 afterwards means that nothing changed.
    left = pc::kScreenWidth;
    top = pc::kScreenHeight;
    right = bottom = 0;
    for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
      for (std::uint32_t x = 0; x < pc::kScreenWidth; ++x) {
        const std::size_t p = std::size_t{y} * pc::kScreenWidth + x;
        kept[p] = ColourAt(frame, p) == ColourAt(shown_, p);
        if (kept[p]) continue;
        left = std::min(left, x);
        right = std::max(right, x + 1);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
      }
    }
    if (right == 0) {
      // Only a longer delay would differ from the frame before (a delay
      // beyond 16 bits): one pixel, drawn as it is.
      left = top = 0;
      right = bottom = 1;
    }
  }
  // Two ways to draw the rectangle: every pixel with its own index; or the
  // kept pixels with a transparent index that no changed pixel uses, where
  // that continues the run before it. Each in the smallest table that holds
  // what it draws; the one that compresses smaller is written.
  std::array<bool, 256> changedUses{};
  std::uint32_t highest = 0;
  for (std::uint32_t y = top; y < bottom; ++y) {
    for (std::uint32_t x = left; x < right; ++x) {
      const std::size_t p = std::size_t{y} * pc::kScreenWidth + x;
      highest = std::max<std::uint32_t>(highest, frame.pixels[p]);
      if (kept[p]) {
        anyKept = true;
      } else {
        changedUses[frame.pixels[p]] = true;
      }
    }
  }
  // An index used only by kept pixels will do as well: drawn transparent, they go on showing the
  // canvas. If the changed pixels use all 256, there is none and the plain drawing is written.
  int transparent = NO_TRANSPARENT_COLOR;
  for (std::uint32_t i = 0; anyKept && i < 256; ++i) {
    if (!changedUses[i]) {
      transparent = static_cast<int>(i);
      break;
    }
  }
  const auto bitsFor = [](std::uint32_t top) {
    // A table has at least two entries: highest index 1 gives 1 bit, 2 gives 2 bits, 255 gives 8.
    int bits = 1;
    while ((1u << bits) <= top) ++bits;
    return bits;
  };
  const std::uint32_t outLeft = left * scale_.columns;
  const std::uint32_t outWidth = (right - left) * scale_.columns;
  // With rows repeated 2, 3, 2, 3, 2, source rows 1 and 2 start at output row 2 and are 5 rows
  // high.
  const std::uint32_t outTop = rowStart_[top];
  const std::uint32_t outHeight = rowStart_[bottom] - outTop;
  const std::size_t width = scale_.width();
  UpscaleIndexed(frame.pixels.data(), scale_, scaled_.data());
  int bits = bitsFor(highest);
  const std::uint8_t* drawn = scaled_.data();
  if (transparent != NO_TRANSPARENT_COLOR) {
    // shown_ can serve as scratch space because `kept` already holds the result of comparing with
    // it. Until it is assigned again at the end, it no longer describes the canvas.
    VideoFrame& marked = shown_;  // overwritten below by the frame itself
    for (std::uint32_t y = top; y < bottom; ++y) {
      std::uint8_t* out = marked.pixels.data() + std::size_t{y} * pc::kScreenWidth;
      const std::uint8_t* in = frame.pixels.data() + std::size_t{y} * pc::kScreenWidth;
      const bool* keep = kept.data() + std::size_t{y} * pc::kScreenWidth;
      for (std::uint32_t x = left; x < right; ++x) {
        // A kept pixel takes its own index when its left neighbour was drawn with that index: 7 7
        // 7 with only the first changed stays one run instead of 7 and two transparent pixels.
        const bool continues = x > left && out[x - 1] == in[x];
        out[x] = keep[x] && !continues ? static_cast<std::uint8_t>(transparent) : in[x];
      }
    }
    UpscaleIndexed(marked.pixels.data(), scale_, alternative_.data());
    // The transparent index needs a place in the table too: if the changed pixels use all of 0 to
    // 15, it is 16, and the table grows from 4 bits to 5.
    const int alternativeBits = bitsFor(std::max(highest, static_cast<std::uint32_t>(transparent)));
    // Each table entry costs three bytes, 24 bits, so a larger table has to earn its place by
    // better compression.
    const std::size_t plain =
        lzw_.Bits(scaled_.data() + outTop * width + outLeft, outWidth, outHeight, width, bits) +
        (std::size_t{24} << bits);
    const std::size_t clear = lzw_.Bits(alternative_.data() + outTop * width + outLeft, outWidth,
                                        outHeight, width, alternativeBits) +
                              (std::size_t{24} << alternativeBits);
    if (clear < plain) {
      drawn = alternative_.data();
      bits = alternativeBits;
    } else {
      transparent = NO_TRANSPARENT_COLOR;
    }
  }
  const int entries = 1 << bits;

  GraphicsControlBlock control{};
  // The next frame draws only its differences, so this one must stay on the canvas.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = static_cast<int>(waitingDelay_);
  control.TransparentColor = transparent;
  GifByteType extension[4];
  const std::size_t extensionSize = gifLib_->gcbToExtension(&control, extension);
  if (gifLib_->putExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionSize),
                            extension) == GIF_ERROR) {
    return Failed(gif_->Error);
  }
  // `entries` is a power of two, as a GIF colour table requires. The 256 colours allocated in Open
  // are enough for any size used here.
  colours_->ColorCount = entries;
  colours_->BitsPerPixel = bits;
  for (int i = 0; i < entries; ++i) {
    colours_->Colors[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};
  }
  if (gifLib_->putImageDesc(gif_, static_cast<int>(outLeft), static_cast<int>(outTop),
                            static_cast<int>(outWidth), static_cast<int>(outHeight), false,
                            colours_) == GIF_ERROR) {
    return Failed(gif_->Error);
  }
  for (std::uint32_t y = outTop; y < outTop + outHeight; ++y) {
    // The cast is allowed because `drawn` points into scaled_ or alternative_, neither of which is
    // const.
    if (gifLib_->putLine(gif_, const_cast<std::uint8_t*>(drawn) + y * width + outLeft,
                         static_cast<int>(outWidth)) == GIF_ERROR) {
      return Failed(gif_->Error);
    }
  }
  shown_ = frame;
  shownValid_ = true;
  hasWaiting_ = false;
  if (writeErrno_ != 0) return Failed(E_GIF_ERR_WRITE_FAILED);
  return {};
}

Status GifEncoder::Close() {
  if (hasWaiting_) {
    if (Status put = PutWaiting(); !put.ok()) return put;
  }
  int code = 0;
  GifFileType* gif = gif_;
  // Cleared before the call, so that the destructor does not close it a second time, whether or
  // not closing succeeds.
  gif_ = nullptr;
  if (gifLib_->closeFile(gif, &code) == GIF_ERROR) return Failed(code);
  // Closing makes giflib write the end of the GIF into pending_, so the last flush has to come
  // after it.
  if (writeErrno_ == 0) Flush();
  if (writeErrno_ != 0) return Failed(E_GIF_ERR_WRITE_FAILED);
  return {};
}

}  // namespace host::capture
