// The vorlund-video module: AVI (lossless ZMBV), MP4 (H.264), MKV (lossless
// FFV1) and WebM (VP9) through FFmpeg's libraries. Loaded only when one of
// these formats is asked for; it links FFmpeg and nothing of vorlund, and
// shows the program only its table (video_table.h).
//
// Frames come at a constant rate, the VGA's 125,875 / 1,796 a second or 60
// or 30, either as the 320 x 200 indices (AVI, MKV at the native size) or as
// pictures the recorder scaled (record_plan.h).
//   .avi  ZMBV: pal8 with each frame's palette, or BGR0 when scaled; lossless.
//   .mkv  FFV1, RGB; lossless.
//   .mp4  H.264 (libx264) High, 4:2:0, at the level the size and rate need;
//         closed GOPs of at most half a second; the index at the front.
//   .webm VP9 (libvpx), 4:2:0, the same GOPs, for an HTML <video>.
//   The native size records the 5:6 pixel aspect, so players show it 4:3.
// 4:2:0 frames are converted here, with the matrix the stream is tagged
// with: BT.709 from 1280 x 720 on, BT.601 below, limited range; each chroma
// sample is the mean of its 2 x 2 pixels (centre-sited, and tagged so).
// Headless recordings are byte-identical run to run: the thread counts are
// fixed by the frame size, not the machine, and the containers carry no
// version strings, dates or random identifiers.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "frontend/capture/library_log.h"
#include "frontend/capture/media_formats.h"
#include "frontend/capture/video_table.h"
#include "frontend/platform/files.h"
#include "frontend/platform/result.h"
#include "pc/vga_timing.h"
#include "pc/video.h"

namespace {

using host::capture::MediaFormat;

static_assert(pc::kDotClockHz / 200 == 125'875 && pc::kDotsPerFrame / 200 == 1'796);

// From 1280 x 720 on a frame is HD: BT.709; below it BT.601.
bool IsHd(int width, int height) {
  return width >= 1280 && height >= 720;
}

// The H.264 level that a frame size and rate need: the first whose frame
// size and macroblock rate limits they fit (H.264 table A-1).
int H264Level(int width, int height, AVRational rate) {
  struct Limit {
    int level;  // 10 x the level
    std::int64_t macroblocksPerSecond;
    std::int64_t frameMacroblocks;
  };
  static constexpr Limit kLimits[] = {
      {10, 1'485, 99},          {11, 3'000, 396},         {12, 6'000, 396},
      {13, 11'880, 396},        {20, 11'880, 396},        {21, 19'800, 792},
      {22, 20'250, 1'620},      {30, 40'500, 1'620},      {31, 108'000, 3'600},
      {32, 216'000, 5'120},     {40, 245'760, 8'192},     {42, 522'240, 8'704},
      {50, 589'824, 22'080},    {51, 983'040, 36'864},    {52, 2'073'600, 36'864},
      {60, 4'177'920, 139'264}, {61, 8'355'840, 139'264}, {62, 16'711'680, 139'264}};
  const std::int64_t frame = std::int64_t{(width + 15) / 16} * ((height + 15) / 16);
  for (const Limit& limit : kLimits) {
    // frame * rate <= the rate limit, in whole numbers.
    if (frame <= limit.frameMacroblocks &&
        frame * rate.num <= limit.macroblocksPerSecond * rate.den) {
      return limit.level;
    }
  }
  return 62;
}

// x264's frame threads and look-ahead for a frame size: few enough that the
// encoder's memory stays under 1.5 GB at 8K, fixed so that the bytes are the
// same on every machine (bench/report measures them).
struct X264Threads {
  int threads;
  int lookahead;
};
X264Threads X264ThreadsFor(int width, int height) {
  const std::int64_t pixels = std::int64_t{width} * height;
  if (pixels <= 1280 * 960) return {6, 40};
  if (pixels <= 1920 * 1080) return {6, 30};
  if (pixels <= 2560 * 1440) return {6, 20};
  if (pixels <= 3840 * 2160) return {4, 10};
  return {2, 4};
}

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
    case MediaFormat::kWebm:
      return {"webm", "libvpx-vp9"};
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
  if (size <= 0) return 0;
  const host::Status written = host::WriteFileAt(
      file->fd, static_cast<std::uint64_t>(file->position), bytes, static_cast<std::size_t>(size));
  if (!written.ok()) return AVERROR(written.cause());
  file->position += size;
  return size;
}

int ReadFile(void* opaque, std::uint8_t* bytes, int size) {
  auto* file = static_cast<FileAccess*>(opaque);
  if (size <= 0 || file->position < 0) return AVERROR(EINVAL);
  const host::Result<std::size_t> read = host::ReadFileAt(
      file->fd, static_cast<std::uint64_t>(file->position), bytes, static_cast<std::size_t>(size));
  if (!read.ok()) return AVERROR(read.cause());
  const std::size_t got = read.value();
  if (got == 0) return AVERROR_EOF;
  file->position += static_cast<std::int64_t>(got);
  return static_cast<int>(got);
}

std::int64_t SeekFile(void* opaque, std::int64_t offset, int whence) {
  auto* file = static_cast<FileAccess*>(opaque);
  host::Result<std::uint64_t> size = std::uint64_t{0};
  switch (whence & ~AVSEEK_FORCE) {
    case AVSEEK_SIZE:
      size = host::FileSize(file->fd);
      if (!size.ok()) return AVERROR(size.cause());
      return static_cast<std::int64_t>(size.value());
    case SEEK_SET:
      file->position = offset;
      return file->position;
    case SEEK_CUR:
      file->position += offset;
      return file->position;
    case SEEK_END:
      size = host::FileSize(file->fd);
      if (!size.ok()) return AVERROR(size.cause());
      file->position = static_cast<std::int64_t>(size.value()) + offset;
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

// The BT.709 or BT.601 matrix, limited range, in 1/65536ths: luma from one
// pixel, chroma from the sums of the four pixels of a 2 x 2 block.
struct YuvMatrix {
  std::int32_t yr, yg, yb;
  std::int32_t ur, ug, ub;
  std::int32_t vr, vg, vb;
};
YuvMatrix MatrixOf(bool hd) {
  const double kr = hd ? 0.2126 : 0.299;
  const double kb = hd ? 0.0722 : 0.114;
  const double kg = 1.0 - kr - kb;
  const double y = 219.0 / 255.0 * 65536.0;
  const double u = 224.0 / 255.0 * 65536.0 / (2.0 * (1.0 - kb));
  const double v = 224.0 / 255.0 * 65536.0 / (2.0 * (1.0 - kr));
  const auto round = [](double x) { return static_cast<std::int32_t>(x < 0 ? x - 0.5 : x + 0.5); };
  return {round(y * kr),         round(y * kg),  round(y * kb),
          round(-u * kr),        round(-u * kg), round(u * (1.0 - kb)),
          round(v * (1.0 - kr)), round(-v * kg), round(-v * kb)};
}

// XRGB (0xFFRRGGBB) rows to planar 4:2:0 with `m`; width and height even.
void XrgbToYuv420(const std::uint32_t* picture, int width, int height, const YuvMatrix& m,
                  AVFrame* out) {
  const auto w = static_cast<std::size_t>(width);
  for (int y = 0; y < height; y += 2) {
    const std::uint32_t* top = picture + static_cast<std::size_t>(y) * w;
    const std::uint32_t* bottom = top + w;
    std::uint8_t* luma0 = out->data[0] + static_cast<std::ptrdiff_t>(y) * out->linesize[0];
    std::uint8_t* luma1 = luma0 + out->linesize[0];
    std::uint8_t* cb = out->data[1] + static_cast<std::ptrdiff_t>(y / 2) * out->linesize[1];
    std::uint8_t* cr = out->data[2] + static_cast<std::ptrdiff_t>(y / 2) * out->linesize[2];
    const auto luma = [&m](std::uint32_t p) {
      const auto r = static_cast<std::int32_t>((p >> 16) & 0xFFu);
      const auto g = static_cast<std::int32_t>((p >> 8) & 0xFFu);
      const auto b = static_cast<std::int32_t>(p & 0xFFu);
      return static_cast<std::uint8_t>((m.yr * r + m.yg * g + m.yb * b + (16 << 16) + (1 << 15)) >>
                                       16);
    };
    for (std::size_t x = 0; x < w; ++x) {
      luma0[x] = luma(top[x]);
      luma1[x] = luma(bottom[x]);
    }
    for (std::size_t x = 0; x < w / 2; ++x) {
      const std::uint32_t p[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
      std::int32_t r = 0;
      std::int32_t g = 0;
      std::int32_t b = 0;
      for (const std::uint32_t q : p) {
        r += static_cast<std::int32_t>((q >> 16) & 0xFFu);
        g += static_cast<std::int32_t>((q >> 8) & 0xFFu);
        b += static_cast<std::int32_t>(q & 0xFFu);
      }
      // The sums are four pixels: 1/4 of the coefficient each.
      cb[x] = static_cast<std::uint8_t>(
          (m.ur * r + m.ug * g + m.ub * b + (128 << 18) + (1 << 17)) >> 18);
      cr[x] = static_cast<std::uint8_t>(
          (m.vr * r + m.vg * g + m.vb * b + (128 << 18) + (1 << 17)) >> 18);
    }
  }
}

// What the program asks for (VorlundVideoSettings).
struct Settings {
  MediaFormat format = MediaFormat::kAvi;
  int quality = 18;
  bool realTime = false;
  int width = 320;
  int height = 200;
  bool scaled = false;  // frames come as XRGB pictures of width x height
  int aspectNum = 1;
  int aspectDen = 1;
  int rateNum = 125'875;
  int rateDen = 1'796;
};

class FfmpegEncoder {
 public:
  explicit FfmpegEncoder(const Settings& settings) : settings_(settings) {}
  ~FfmpegEncoder() { Release(); }
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  host::Status Open(int fd);
  // 320 x 200 palette indices and 256 RGB colours, or (when scaled) the
  // picture, width x height XRGB.
  host::Status Write(const std::uint8_t* pixels, const std::uint8_t* palette,
                     const std::uint32_t* picture);
  host::Status Close();

 private:
  AVDictionary* Configure(AVRational rate);
  host::Status Drain(bool flushing);
  void Release();
  static host::Status Fail(const char* what, int code) {
    // The library's own last error line names what "Generic error in an
    // external library" does not (x264: "malloc of size 4100081 failed").
    const std::string said = host::capture::LastLibraryError();
    return host::Status::Output(std::string(what) + ": " +
                                (code == AVERROR_EXTERNAL && !said.empty() ? said : Reason(code)));
  }
  bool Yuv() const {
    return settings_.format == MediaFormat::kMp4 || settings_.format == MediaFormat::kWebm;
  }

  Settings settings_;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  YuvMatrix matrix_{};
  std::int64_t pts_ = 0;
  int fd_ = -1;
};

// The codec's settings by format (colours, key frames, threads) and the
// encoder's own options, which the caller frees.
AVDictionary* FfmpegEncoder::Configure(AVRational rate) {
  const int width = settings_.width;
  const int height = settings_.height;
  AVDictionary* options = nullptr;
  // Closed GOPs of at most half a second: a key frame at least that often.
  const int keyInterval = std::max(1, static_cast<int>(av_q2d(rate) / 2.0));
  if (Yuv()) {
    const bool hd = IsHd(width, height);
    matrix_ = MatrixOf(hd);
    codec_->colorspace = hd ? AVCOL_SPC_BT709 : AVCOL_SPC_SMPTE170M;
    codec_->color_primaries = hd ? AVCOL_PRI_BT709 : AVCOL_PRI_SMPTE170M;
    codec_->color_trc = hd ? AVCOL_TRC_BT709 : AVCOL_TRC_SMPTE170M;
    codec_->color_range = AVCOL_RANGE_MPEG;
    codec_->chroma_sample_location = AVCHROMA_LOC_CENTER;
    codec_->gop_size = keyInterval;
  }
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
    case MediaFormat::kWebm: {
      // Tiles of at least 256 columns for the threads; good quality at a
      // speed for headless runs, real time for the window's.
      int tiles = 0;
      while (tiles < 4 && (256 << (tiles + 1)) <= width) ++tiles;
      codec_->thread_count = 1 << tiles;
      av_dict_set_int(&options, "crf", settings_.quality, 0);
      av_dict_set_int(&options, "b", 0, 0);
      av_dict_set_int(&options, "tile-columns", tiles, 0);
      av_dict_set_int(&options, "row-mt", 1, 0);
      av_dict_set(&options, "deadline", settings_.realTime ? "realtime" : "good", 0);
      av_dict_set_int(&options, "cpu-used", settings_.realTime ? 8 : 5, 0);
      codec_->keyint_min = keyInterval;
      break;
    }
    default: {
      const X264Threads threads = X264ThreadsFor(width, height);
      codec_->thread_count = threads.threads;
      const int level = H264Level(width, height, rate);
      // From 1080 rows on, x264's veryfast preset: a fifth faster than faster
      // and about twice medium's speed, for 2 % and 13 % more bytes on the
      // flight (bench/report has the speed); a window's recording must keep
      // up with the flight at every size.
      const bool large = height >= 1080;
      const char* preset =
          settings_.realTime ? (large ? "superfast" : "faster") : (large ? "veryfast" : "medium");
      av_dict_set(&options, "preset", preset, 0);
      av_dict_set_int(&options, "crf", settings_.quality, 0);
      // Lossless needs High 4:4:4 Predictive; everything else is High.
      if (settings_.quality > 0) av_dict_set(&options, "profile", "high", 0);
      const std::string params =
          "open-gop=0:trellis=0:rc-lookahead=" + std::to_string(threads.lookahead) +
          ":level=" + std::to_string(level / 10) + "." + std::to_string(level % 10);
      av_dict_set(&options, "x264-params", params.c_str(), 0);
      break;
    }
  }
  return options;
}

host::Status FfmpegEncoder::Open(int fd) {
  host::capture::ForgetLibraryError();
  fd_ = fd;
  // The module only makes encoders whose codec the library has.
  const Codecs codecs = CodecsOf(settings_.format);
  const AVCodec* encoder = avcodec_find_encoder_by_name(codecs.encoder);
  const int width = settings_.width;
  const int height = settings_.height;
  const AVRational rate{settings_.rateNum, settings_.rateDen};
  AVPixelFormat pixels = AV_PIX_FMT_BGR0;
  if (Yuv()) {
    pixels = AV_PIX_FMT_YUV420P;
  } else if (settings_.format == MediaFormat::kAvi && !settings_.scaled) {
    pixels = AV_PIX_FMT_PAL8;
  }
  int code = avformat_alloc_output_context2(&format_, nullptr, codecs.muxer, nullptr);
  if (code < 0 || format_ == nullptr) return Fail("libavformat", code);
  format_->flags |= AVFMT_FLAG_BITEXACT;
  codec_ = avcodec_alloc_context3(encoder);
  if (codec_ == nullptr) return Fail("libavcodec", AVERROR(ENOMEM));
  codec_->width = width;
  codec_->height = height;
  codec_->pix_fmt = pixels;
  codec_->time_base = av_inv_q(rate);
  codec_->framerate = rate;
  codec_->flags |= AV_CODEC_FLAG_BITEXACT;
  codec_->sample_aspect_ratio = AVRational{settings_.aspectNum, settings_.aspectDen};
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = Configure(rate);
  code = avcodec_open2(codec_, encoder, &options);
  av_dict_free(&options);
  if (code == AVERROR_EXTERNAL && host::capture::LastLibraryError().empty()) {
    // x264 says nothing when a thread of its own cannot be started, and
    // names every other cause (memory, a setting) itself.
    return host::Status::Output(std::string(codecs.encoder) + ": cannot start its threads");
  }
  if (code < 0) return Fail(codecs.encoder, code);

  stream_ = avformat_new_stream(format_, nullptr);
  if (stream_ == nullptr) return Fail("libavformat", AVERROR(ENOMEM));
  stream_->time_base = codec_->time_base;
  stream_->avg_frame_rate = rate;
  stream_->r_frame_rate = rate;
  stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
  stream_->disposition = AV_DISPOSITION_DEFAULT;  // the only track: Matroska's FlagDefault 1
  code = avcodec_parameters_from_context(stream_->codecpar, codec_);
  if (code < 0) return Fail("libavcodec", code);

  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (frame_ == nullptr || packet_ == nullptr) return Fail("libavcodec", AVERROR(ENOMEM));
  frame_->format = pixels;
  frame_->width = width;
  frame_->height = height;
  code = av_frame_get_buffer(frame_, 0);
  if (code < 0) return Fail("libavcodec", code);

  format_->opaque = &fd_;
  format_->io_open = OpenAgain;
  format_->io_close2 = CloseAgain;
  format_->pb = OpenFileAccess(fd_, true);
  if (format_->pb == nullptr) return Fail("libavformat", AVERROR(ENOMEM));
  AVDictionary* muxerOptions = nullptr;
  if (settings_.format == MediaFormat::kMp4)
    av_dict_set(&muxerOptions, "movflags", "+faststart", 0);
  code = avformat_write_header(format_, &muxerOptions);
  av_dict_free(&muxerOptions);
  if (code < 0) return Fail("libavformat", code);
  return {};
}

host::Status FfmpegEncoder::Write(const std::uint8_t* pixels, const std::uint8_t* palette,
                                  const std::uint32_t* picture) {
  host::capture::ForgetLibraryError();
  int code = av_frame_make_writable(frame_);
  if (code < 0) return Fail("libavcodec", code);
  const auto width = static_cast<std::size_t>(settings_.width);
  if (Yuv()) {
    XrgbToYuv420(picture, settings_.width, settings_.height, matrix_, frame_);
  } else if (picture != nullptr) {
    // XRGB in memory is B, G, R, X: BGR0 as it is.
    for (int y = 0; y < settings_.height; ++y) {
      std::memcpy(frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0],
                  picture + static_cast<std::size_t>(y) * width, width * 4);
    }
  } else if (settings_.format == MediaFormat::kAvi) {
    for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
      std::memcpy(frame_->data[0] + y * frame_->linesize[0], pixels + y * pc::kScreenWidth,
                  pc::kScreenWidth);
    }
    auto* colours = reinterpret_cast<std::uint32_t*>(frame_->data[1]);
    for (std::size_t i = 0; i < 256; ++i) {
      colours[i] = 0xFF000000u | std::uint32_t{palette[3 * i]} << 16 |
                   std::uint32_t{palette[3 * i + 1]} << 8 | palette[3 * i + 2];
    }
  } else {
    for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
      std::uint8_t* out = frame_->data[0] + y * frame_->linesize[0];
      const std::uint8_t* in = pixels + y * pc::kScreenWidth;
      for (std::uint32_t x = 0; x < pc::kScreenWidth; ++x) {
        const std::uint8_t* colour = palette + 3 * std::size_t{in[x]};
        out[4 * x] = colour[2];
        out[4 * x + 1] = colour[1];
        out[4 * x + 2] = colour[0];
        out[4 * x + 3] = 0;
      }
    }
  }
  frame_->pts = pts_++;
  code = avcodec_send_frame(codec_, frame_);
  if (code < 0) return Fail("libavcodec", code);
  return Drain(false);
}

host::Status FfmpegEncoder::Drain(bool flushing) {
  for (;;) {
    int code = avcodec_receive_packet(codec_, packet_);
    if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
    if (code < 0) return Fail("libavcodec", code);
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    code = av_interleaved_write_frame(format_, packet_);
    if (code >= 0 && format_->pb->error < 0) code = format_->pb->error;
    if (code < 0) return Fail(flushing ? "finishing" : "writing", code);
  }
}

host::Status FfmpegEncoder::Close() {
  host::capture::ForgetLibraryError();
  int code = avcodec_send_frame(codec_, nullptr);
  if (code < 0) return Fail("libavcodec", code);
  if (host::Status drained = Drain(true); !drained.ok()) return drained;
  code = av_write_trailer(format_);
  if (code < 0) return Fail("finishing", code);
  avio_flush(format_->pb);
  if (format_->pb->error < 0) return Fail("finishing", format_->pb->error);
  CloseFileAccess(format_->pb);
  return {};
}

void FfmpegEncoder::Release() {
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

// `step()`, a Status, as the table says it: 1, or 0 with the reason in `error`.
template <typename Step>
int Guarded(VorlundModuleError* error, Step&& step) {
  std::string reason;
  try {
    const host::Status done = step();
    if (done.ok()) return 1;
    reason = done.message();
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
  chosen.width = settings->width;
  chosen.height = settings->height;
  chosen.scaled = settings->scaled != 0;
  chosen.aspectNum = settings->aspectNum;
  chosen.aspectDen = settings->aspectDen;
  chosen.rateNum = settings->rateNum;
  chosen.rateDen = settings->rateDen;
  // Sizes the program never asks for are refused, not encoded.
  const bool even = chosen.width % 2 == 0 && chosen.height % 2 == 0;
  if (!even || chosen.width < 2 || chosen.height < 2 || chosen.width > 7680 ||
      chosen.height > 4320 || chosen.aspectNum <= 0 || chosen.aspectDen <= 0 ||
      chosen.rateNum <= 0 || chosen.rateDen <= 0 ||
      (!chosen.scaled && (chosen.width != 320 || chosen.height != 200))) {
    SetError(error, "not a frame size or rate this module records");
    return nullptr;
  }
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
    case VORLUND_VIDEO_WEBM:
      chosen.format = MediaFormat::kWebm;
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
  Guarded(error, [&] {
    host::capture::KeepLibraryLog();
    made = new VorlundVideoEncoder{FfmpegEncoder(chosen)};
    return host::Status();
  });
  return made;
}

int Open(VorlundVideoEncoder* encoder, int fd, VorlundModuleError* error) {
  return Guarded(error, [&] { return encoder->encoder.Open(fd); });
}

int Write(VorlundVideoEncoder* encoder, const std::uint8_t* pixels, const std::uint8_t* palette,
          const std::uint32_t* picture, VorlundModuleError* error) {
  return Guarded(error, [&] { return encoder->encoder.Write(pixels, palette, picture); });
}

int Close(VorlundVideoEncoder* encoder, VorlundModuleError* error) {
  return Guarded(error, [&] { return encoder->encoder.Close(); });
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

extern "C" VORLUND_MODULE_EXPORT const VorlundModuleHeader* VorlundModule() {
  return &kTable.header;
}
