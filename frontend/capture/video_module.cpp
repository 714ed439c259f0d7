// The vorlund-video module: AVI (lossless ZMBV), MP4 (H.264) and MKV (lossless
// FFV1) through FFmpeg's libraries. Loaded only when one of these formats is
// asked for; it links FFmpeg and nothing of vorlund, and shows the program
// only its table (video_table.h).
//
// Every format runs at the VGA's exact refresh rate, 25,175,000 / 359,200 =
// 125,875 / 1,796 frames a second, one presented frame per refresh.
//   .avi  ZMBV, 320 x 200 pal8: each frame carries the DAC's palette, lossless.
//   .mkv  FFV1, 320 x 200 RGB (the palette applied), lossless.
//   Both record the 5:6 pixel aspect, so players show them 4:3.
//   .mp4  H.264 (libx264), 1280 x 960 4:2:0: nearest-neighbour upscaled (4 x
//         4.8) in RGB before the colour conversion, so chroma subsampling never
//         mixes two source pixels; quality is x264's constant rate factor.
// Headless recordings are byte-identical run to run for AVI and MKV: the
// encoders run single-threaded and the containers carry no version strings,
// dates or random identifiers.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/capture/library_log.h"
#include "frontend/capture/media_formats.h"
#include "frontend/capture/upscale.h"
#include "frontend/capture/video_table.h"
#include "pc/vga_timing.h"
#include "pc/video.h"

namespace {

using host::MediaFormat;

constexpr AVRational kFrameRate{static_cast<int>(pc::kDotClockHz / 200),
                                static_cast<int>(pc::kDotsPerFrame / 200)};  // 125,875 / 1,796
static_assert(pc::kDotClockHz % 200 == 0 && pc::kDotsPerFrame % 200 == 0);
constexpr AVRational kPixelAspect{5, 6};

// The container and the encoder of each video format.
struct Codecs {
  const char* muxer;
  const char* encoder;
};
Codecs CodecsOf(MediaFormat format) {
  switch (format) {
    case MediaFormat::kAvi:
      return {"avi", "zmbv"};
    case MediaFormat::kMkv:
      return {"matroska", "ffv1"};
    default:
      return {"mp4", "libx264"};
  }
}

std::string Reason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The file is the program's own open file: FFmpeg writes it, and reads it back
// to move the index to the front, by position through that descriptor, never
// by opening a name.
struct FileAccess {
  int fd;
  std::int64_t position = 0;
};
constexpr int kIoBufferBytes = 32'768;

#if LIBAVFORMAT_VERSION_MAJOR >= 61
using WriteBytes = const std::uint8_t*;
#else
using WriteBytes = std::uint8_t*;
#endif

int WriteFile(void* opaque, WriteBytes bytes, int size) {
  auto* file = static_cast<FileAccess*>(opaque);
  int done = 0;
  while (done < size) {
    const ssize_t n = pwrite(file->fd, bytes + done, static_cast<std::size_t>(size - done),
                             static_cast<off_t>(file->position));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return AVERROR(n < 0 ? errno : EIO);
    done += static_cast<int>(n);
    file->position += n;
  }
  return done;
}

int ReadFile(void* opaque, std::uint8_t* bytes, int size) {
  auto* file = static_cast<FileAccess*>(opaque);
  for (;;) {
    const ssize_t n =
        pread(file->fd, bytes, static_cast<std::size_t>(size), static_cast<off_t>(file->position));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    file->position += n;
    return static_cast<int>(n);
  }
}

std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  auto* file = static_cast<FileAccess*>(opaque);
  struct stat info {};
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      if (fstat(file->fd, &info) != 0) return AVERROR(errno);
      return info.st_size;
    case SEEK_SET:
      file->position = offset;
      return file->position;
    case SEEK_CUR:
      file->position += offset;
      return file->position;
    case SEEK_END:
      if (fstat(file->fd, &info) != 0) return AVERROR(errno);
      file->position = info.st_size + offset;
      return file->position;
    default:
      return AVERROR(EINVAL);
  }
}

AVIOContext* OpenFileAccess(int fd, bool writing) {
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer == nullptr) return nullptr;
  auto* file = new FileAccess{fd};
  AVIOContext* io =
      avio_alloc_context(buffer, kIoBufferBytes, writing ? 1 : 0, file,
                         writing ? nullptr : ReadFile, writing ? WriteFile : nullptr, SeekFile);
  if (io == nullptr) {
    av_free(buffer);
    delete file;
  }
  return io;
}

void CloseFileAccess(AVIOContext*& io) {
  if (io == nullptr) return;
  delete static_cast<FileAccess*>(io->opaque);
  av_freep(&io->buffer);
  avio_context_free(&io);
}

// The muxer's requests to open its file again (for reading) get the same file.
int OpenAgain(AVFormatContext* format, AVIOContext** io, const char*, int flags, AVDictionary**) {
  if ((flags & AVIO_FLAG_WRITE) != 0) return AVERROR(EPERM);
  *io = OpenFileAccess(*static_cast<const int*>(format->opaque), false);
  return *io != nullptr ? 0 : AVERROR(ENOMEM);
}

int CloseAgain(AVFormatContext*, AVIOContext* io) {
  CloseFileAccess(io);
  return 0;
}

struct Settings {
  MediaFormat format = MediaFormat::kAvi;
  int quality = 18;
  bool realTime = false;
};

class FfmpegEncoder {
 public:
  explicit FfmpegEncoder(const Settings& settings) : settings_(settings) {}
  ~FfmpegEncoder() { Release(); }
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  bool Open(int fd, std::string& error);
  // 320 x 200 palette indices and 256 RGB colours.
  bool Write(const std::uint8_t* pixels, const std::uint8_t* palette, std::string& error);
  bool Close(std::string& error);

 private:
  bool Drain(bool flushing, std::string& error);
  void Release();
  bool Fail(const char* what, int code, std::string& error) {
    // The library's own last error line names what "Generic error in an
    // external library" does not (x264: "malloc of size 4100081 failed").
    const std::string said = host::LastLibraryError();
    error = std::string(what) + ": " +
            (code == AVERROR_EXTERNAL && !said.empty() ? said : Reason(code));
    return false;
  }

  Settings settings_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  SwsContext* scaler_ = nullptr;
  std::vector<std::uint8_t> rgb_;  // the upscaled picture for H.264
  std::int64_t pts_ = 0;
  int fd_ = -1;
};

bool FfmpegEncoder::Open(int fd, std::string& error) {
  host::ForgetLibraryError();
  fd_ = fd;
  // The module only makes encoders whose codec the library has.
  const Codecs codecs = CodecsOf(settings_.format);
  const AVCodec* encoder = avcodec_find_encoder_by_name(codecs.encoder);
  AVPixelFormat pixels = AV_PIX_FMT_PAL8;
  int width = static_cast<int>(pc::kScreenWidth);
  int height = static_cast<int>(pc::kScreenHeight);
  if (settings_.format == MediaFormat::kMkv) {
    pixels = AV_PIX_FMT_BGR0;
  } else if (settings_.format == MediaFormat::kMp4) {
    pixels = AV_PIX_FMT_YUV420P;
    width = static_cast<int>(host::kScale4x48.width());
    height = static_cast<int>(host::kScale4x48.height());
  }
  int code = avformat_alloc_output_context2(&format_, nullptr, codecs.muxer, nullptr);
  if (code < 0 || format_ == nullptr) return Fail("libavformat", code, error);
  format_->flags |= AVFMT_FLAG_BITEXACT;
  codec_ = avcodec_alloc_context3(encoder);
  if (codec_ == nullptr) return Fail("libavcodec", AVERROR(ENOMEM), error);
  codec_->width = width;
  codec_->height = height;
  codec_->pix_fmt = pixels;
  codec_->time_base = av_inv_q(kFrameRate);
  codec_->framerate = kFrameRate;
  codec_->flags |= AV_CODEC_FLAG_BITEXACT;
  if (settings_.format != MediaFormat::kMp4) codec_->sample_aspect_ratio = kPixelAspect;
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  switch (settings_.format) {
    case MediaFormat::kAvi:
      codec_->thread_count = 1;
      // Every frame a key frame: ZMBV's motion search costs thirty times the
      // time for a tenth less size on this flight, and every frame seeks.
      codec_->keyint_min = 1;
      codec_->compression_level = 6;
      break;
    case MediaFormat::kMkv:
      codec_->thread_count = 1;
      codec_->gop_size = 70;
      av_dict_set(&options, "level", "3", 0);
      av_dict_set(&options, "slicecrc", "1", 0);
      break;
    default:
      codec_->gop_size = 140;
      codec_->colorspace = AVCOL_SPC_SMPTE170M;
      codec_->color_primaries = AVCOL_PRI_SMPTE170M;
      codec_->color_trc = AVCOL_TRC_SMPTE170M;
      codec_->color_range = AVCOL_RANGE_MPEG;
      // A window recording must keep up with 70 frames a second.
      av_dict_set(&options, "preset", settings_.realTime ? "faster" : "medium", 0);
      av_dict_set_int(&options, "crf", settings_.quality, 0);
      break;
  }
  code = avcodec_open2(codec_, encoder, &options);
  av_dict_free(&options);
  if (code == AVERROR_EXTERNAL && host::LastLibraryError().empty()) {
    // x264 says nothing when a thread of its own cannot be started, and
    // names every other cause (memory, a setting) itself.
    error = std::string(codecs.encoder) + ": cannot start its threads";
    return false;
  }
  if (code < 0) return Fail(codecs.encoder, code, error);

  stream_ = avformat_new_stream(format_, nullptr);
  if (stream_ == nullptr) return Fail("libavformat", AVERROR(ENOMEM), error);
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = kFrameRate;
  stream_->r_frame_rate = kFrameRate;
  stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
  stream_->disposition = AV_DISPOSITION_DEFAULT;  // the only track: Matroska's FlagDefault 1
  code = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (code < 0) return Fail("libavcodec", code, error);

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (frame_ == nullptr || packet_ == nullptr) return Fail("libavcodec", AVERROR(ENOMEM), error);
  frame_->format = pixels;
  frame_->width = width;
  frame_->height = height;
  code = av_frame_get_buffer(frame_, 0);
  if (code < 0) return Fail("libavcodec", code, error);
  if (settings_.format == MediaFormat::kMp4) {
    rgb_.resize(static_cast<std::size_t>(width) * height * 3);
    scaler_ =
        sws_getContext(width, height, AV_PIX_FMT_RGB24, width, height, AV_PIX_FMT_YUV420P,
                       SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) {
      error = "libswscale cannot convert RGB to YUV 4:2:0";
      return false;
    }
    // BT.601 coefficients, limited range, as the stream's colour tags say.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU601);
    sws_setColorspaceDetails(scaler_, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
  }

  format_->opaque = &fd_;
  format_->io_open = OpenAgain;
  format_->io_close2 = CloseAgain;
  format_->pb = OpenFileAccess(fd_, true);
  if (format_->pb == nullptr) return Fail("libavformat", AVERROR(ENOMEM), error);
  AVDictionary* muxerOptions = nullptr;
  if (settings_.format == MediaFormat::kMp4)
    av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
  code = avformat_write_header(format_, &muxerOptions);
  av_dict_free(&muxerOptions);
  if (code < 0) return Fail("libavformat", code, error);
  return true;
}

bool FfmpegEncoder::Write(const std::uint8_t* pixels, const std::uint8_t* palette,
                          std::string& error) {
  host::ForgetLibraryError();
  int code = av_frame_make_writable(frame_);
  if (code < 0) return Fail("libavcodec", code, error);
  const std::uint32_t width = pc::kScreenWidth;
  switch (settings_.format) {
    case MediaFormat::kAvi: {
      for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
        std::memcpy(frame_->data[0] + y * frame_->linesize[0], pixels + y * width, width);
      }
      auto* colours = reinterpret_cast<std::uint32_t*>(frame_->data[1]);
      for (std::size_t i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000u | std::uint32_t{palette[3 * i]} << 16 |
                     std::uint32_t{palette[3 * i + 1]} << 8 | palette[3 * i + 2];
      }
      break;
    }
    case MediaFormat::kMkv: {
      for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
        std::uint8_t* out = frame_->data[0] + y * frame_->linesize[0];
        const std::uint8_t* in = pixels + y * width;
        for (std::uint32_t x = 0; x < width; ++x) {
          const std::uint8_t* colour = palette + 3 * std::size_t{in[x]};
          out[4 * x] = colour[2];
          out[4 * x + 1] = colour[1];
          out[4 * x + 2] = colour[0];
          out[4 * x + 3] = 0;
        }
      }
      break;
    }
    default: {
      const host::ScalePattern& scale = host::kScale4x48;
      const std::size_t stride = std::size_t{scale.width()} * 3;
      host::UpscaleRows(scale, stride, rgb_.data(), [&](std::uint32_t y, std::uint8_t* row) {
        const std::uint8_t* in = pixels + y * width;
        for (std::uint32_t x = 0; x < width; ++x) {
          const std::uint8_t* colour = palette + 3 * std::size_t{in[x]};
          for (std::uint32_t c = 0; c < scale.columns; ++c) std::memcpy(row + 3 * c, colour, 3);
          row += 3 * scale.columns;
        }
      });
      const std::uint8_t* planes[1] = {rgb_.data()};
      const int strides[1] = {static_cast<int>(stride)};
      sws_scale(scaler_, planes, strides, 0, static_cast<int>(scale.height()), frame_->data,
                frame_->linesize);
      break;
    }
  }
  frame_->pts = pts_++;
  code = avcodec_send_frame(codec_, frame_);
  if (code < 0) return Fail("libavcodec", code, error);
  return Drain(false, error);
}

bool FfmpegEncoder::Drain(bool flushing, std::string& error) {
  for (;;) {
    int code = avcodec_receive_packet(codec_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return true;
    if (code < 0) return Fail("libavcodec", code, error);
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    code = av_interleaved_write_frame(format_, packet_);
    if (code >= 0 && format_->pb->error < 0) code = format_->pb->error;
    if (code < 0) return Fail(flushing ? "finishing" : "writing", code, error);
  }
}

bool FfmpegEncoder::Close(std::string& error) {
  host::ForgetLibraryError();
  int code = avcodec_send_frame(codec_, nullptr);
  if (code < 0) return Fail("libavcodec", code, error);
  if (!Drain(true, error)) return false;
  code = av_write_trailer(format_);
  if (code < 0) return Fail("finishing", code, error);
  avio_flush(format_->pb);
  if (format_->pb->error < 0) return Fail("finishing", format_->pb->error, error);
  CloseFileAccess(format_->pb);
  return true;
}

void FfmpegEncoder::Release() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&codec_);
  if (format_ != nullptr) {
    CloseFileAccess(format_->pb);
    avformat_free_context(format_);
    format_ = nullptr;
  }
}

}  // namespace

// The table: what the program calls, in C. Memory or a thread that cannot be
// had fails the call with its reason, as strerror words it.

struct VorlundVideoEncoder {
  FfmpegEncoder encoder;
};

namespace {

void SetError(VorlundModuleError* error, const std::string& text) {
  const std::size_t n = std::min(text.size(), sizeof error->text - 1);
  std::memcpy(error->text, text.data(), n);
  error->text[n] = '\0';
}

template <typename Step>
int Guarded(VorlundModuleError* error, Step&& step) {
  std::string reason;
  try {
    if (step(reason)) return 1;
  } catch (const std::bad_alloc&) {
    reason = std::strerror(ENOMEM);
  } catch (const std::system_error& e) {
    reason = std::strerror(e.code().value());
  }
  SetError(error, reason);
  return 0;
}

VorlundVideoEncoder* Create(const VorlundVideoSettings* settings, VorlundModuleError* error) {
  Settings chosen;
  chosen.quality = settings->quality;
  chosen.realTime = settings->realTime != 0;
  switch (settings->format) {
    case VORLUND_VIDEO_AVI:
      chosen.format = MediaFormat::kAvi;
      break;
    case VORLUND_VIDEO_MP4:
      chosen.format = MediaFormat::kMp4;
      break;
    case VORLUND_VIDEO_MKV:
      chosen.format = MediaFormat::kMkv;
      break;
    default:
      SetError(error, "not a video format of this module");
      return nullptr;
  }
  const char* name = CodecsOf(chosen.format).encoder;
  if (avcodec_find_encoder_by_name(name) == nullptr) {
    SetError(error, std::string("this machine's libavcodec has no ") + name + " encoder");
    return nullptr;
  }
  // Failures come back as one-line reasons naming the libraries' own words;
  // their logging would only add lines of its own.
  VorlundVideoEncoder* made = nullptr;
  Guarded(error, [&](std::string&) {
    host::KeepLibraryLog();
    made = new VorlundVideoEncoder{FfmpegEncoder(chosen)};
    return true;
  });
  return made;
}

int Open(VorlundVideoEncoder* encoder, int fd, VorlundModuleError* error) {
  return Guarded(error, [&](std::string& reason) { return encoder->encoder.Open(fd, reason); });
}

int Write(VorlundVideoEncoder* encoder, const std::uint8_t* pixels, const std::uint8_t* palette,
          VorlundModuleError* error) {
  return Guarded(
      error, [&](std::string& reason) { return encoder->encoder.Write(pixels, palette, reason); });
}

int Close(VorlundVideoEncoder* encoder, VorlundModuleError* error) {
  return Guarded(error, [&](std::string& reason) { return encoder->encoder.Close(reason); });
}

void Destroy(VorlundVideoEncoder* encoder) {
  delete encoder;
}

constexpr VorlundVideoTable kTable = {
    {VORLUND_MODULE_MAGIC, VORLUND_MODULE_VIDEO, VORLUND_VIDEO_INTERFACE,
     sizeof(VorlundVideoTable)},
    Create,
    Open,
    Write,
    Close,
    Destroy,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const VorlundModuleHeader* VorlundModule() {
  return &kTable.header;
}
