#include "frontend/capture/gif_encoder.h"

#include <gif_lib.h>

#include <cerrno>
#include <cstring>

#include "frontend/capture/upscale.h"
#include "pc/vga_timing.h"

namespace host {

int WriteGifBytes(GifFileType* gif, const std::uint8_t* bytes, int size) {
  auto* encoder = static_cast<GifEncoder*>(gif->UserData);
  const std::size_t n = std::fwrite(bytes, 1, static_cast<std::size_t>(size), encoder->file_);
  if (n != static_cast<std::size_t>(size) && encoder->writeErrno_ == 0)
    encoder->writeErrno_ = errno;
  return static_cast<int>(n);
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
  if (file_ != nullptr) std::fclose(file_);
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

bool GifEncoder::Open(const std::string& path, std::string& error) {
  file_ = std::fopen(path.c_str(), "wb");
  if (file_ == nullptr) {
    error = std::strerror(errno);
    return false;
  }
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
  bool ok = EGifCloseFile(gif, &code) != GIF_ERROR;
  if (!ok) return Failed(code, error);
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0) {
    if (writeErrno_ == 0) writeErrno_ = errno != 0 ? errno : EIO;
  }
  if (std::fclose(file_) != 0 && writeErrno_ == 0) writeErrno_ = errno;
  file_ = nullptr;
  if (writeErrno_ != 0) return Failed(E_GIF_ERR_WRITE_FAILED, error);
  return true;
}

}  // namespace host
