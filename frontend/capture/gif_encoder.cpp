#include "frontend/capture/gif_encoder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "frontend/capture/upscale.h"
#include "pc/vga_timing.h"

namespace host {

namespace {
constexpr std::size_t kFlushBytes = std::size_t{1} << 16;
}  // namespace

int WriteGifBytes(GifFileType* gif, const std::uint8_t* bytes, int size) {
  auto* encoder = static_cast<GifEncoder*>(gif->UserData);
  if (encoder->writeErrno_ != 0) return 0;
  encoder->pending_.insert(encoder->pending_.end(), bytes, bytes + size);
  if (encoder->pending_.size() >= kFlushBytes && !encoder->Flush()) return 0;
  return size;
}

bool GifEncoder::Flush() {
  const std::uint8_t* data = pending_.data();
  std::size_t size = pending_.size();
  while (size > 0) {
    const ssize_t n = write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeErrno_ = n < 0 ? errno : EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  pending_.clear();
  return true;
}

namespace {

extern "C" int WriteGifCallback(GifFileType* gif, const GifByteType* bytes, int size) {
  return WriteGifBytes(gif, bytes, size);
}

}  // namespace

GifEncoder::GifEncoder() : scaled_(std::size_t{kScale2x24.width()} * kScale2x24.height()) {}

GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  if (colours_ != nullptr) GifFreeMapObject(colours_);
}

std::uint16_t GifEncoder::DelayOf(std::uint64_t k) {
  // Start of GIF frame k in hundredths: k * 2 refreshes * 100 * 359,200 /
  // 25,175,000 = k * 14,368 / 5,035, rounded to nearest.
  const auto start = [](std::uint64_t n) { return (n * 2 * 14'368 + 5'035) / (2 * 5'035); };
  static_assert(pc::kDotsPerFrame * 200 / 5'000 == 14'368 && pc::kDotClockHz / 5'000 == 5'035);
  return static_cast<std::uint16_t>(start(k + 1) - start(k));
}

bool GifEncoder::Failed(int code, std::string& error) {
  if (writeErrno_ != 0) {
    error = std::strerror(writeErrno_);
  } else {
    const char* reason = GifErrorString(code);
    error = std::string("giflib: ") + (reason != nullptr ? reason : "GIF error");
  }
  return false;
}

bool GifEncoder::Open(int fd, std::string& error) {
  fd_ = fd;
  pending_.reserve(kFlushBytes + 1024);
  int code = 0;
  gif_ = EGifOpen(this, WriteGifCallback, &code);
  if (gif_ == nullptr) return Failed(code, error);
  colours_ = GifMakeMapObject(256, nullptr);
  if (colours_ == nullptr) return Failed(E_GIF_ERR_NOT_ENOUGH_MEM, error);
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, static_cast<int>(kScale2x24.width()),
                        static_cast<int>(kScale2x24.height()), 8, 0, nullptr) == GIF_ERROR) {
    return Failed(gif_->Error, error);
  }
  // NETSCAPE2.0 application extension: loop forever.
  static const GifByteType kLoopName[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopName, kLoopName) == GIF_ERROR ||
      EGifPutExtensionBlock(gif_, sizeof kLoopForever, kLoopForever) == GIF_ERROR ||
      EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
    return Failed(gif_->Error, error);
  }
  return true;
}

bool GifEncoder::Write(const VideoFrame& frame, std::string& error) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.UserInputFlag = false;
  control.DelayTime = DelayOf(written_);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t extensionSize = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(extensionSize), extension) ==
      GIF_ERROR) {
    return Failed(gif_->Error, error);
  }
  for (int i = 0; i < 256; ++i) {
    colours_->Colors[i] = {frame.palette[i][0], frame.palette[i][1], frame.palette[i][2]};
  }
  const int width = static_cast<int>(kScale2x24.width());
  const int height = static_cast<int>(kScale2x24.height());
  if (EGifPutImageDesc(gif_, 0, 0, width, height, false, colours_) == GIF_ERROR) {
    return Failed(gif_->Error, error);
  }
  UpscaleIndexed(frame.pixels.data(), kScale2x24, scaled_.data());
  for (int y = 0; y < height; ++y) {
    if (EGifPutLine(gif_, scaled_.data() + static_cast<std::size_t>(y) * width, width) ==
        GIF_ERROR) {
      return Failed(gif_->Error, error);
    }
  }
  ++written_;
  if (writeErrno_ != 0) return Failed(E_GIF_ERR_WRITE_FAILED, error);
  return true;
}

bool GifEncoder::Close(std::string& error) {
  int code = 0;
  GifFileType* gif = gif_;
  gif_ = nullptr;
  if (EGifCloseFile(gif, &code) == GIF_ERROR) return Failed(code, error);
  if (writeErrno_ == 0) Flush();
  if (writeErrno_ != 0) return Failed(E_GIF_ERR_WRITE_FAILED, error);
  return true;
}

}  // namespace host
