/*
 * Decodes recordings into plain structs so that tests can compare what a viewer would see. GIFs go
 * through giflib, and each frame is composed onto one running canvas in file order. The MP4 layout
 * check walks the bytes itself, while probing and decoding both open the container through Input,
 * whose destructor closes it on each return path. Without VORLUND_TEST_VIDEO the video functions
 * are stubs that return false.
 */
#include "tests/support/media_reader.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#ifdef VORLUND_TEST_VIDEO
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}
#endif

// The result is filled only after giflib has read the whole file, so a failure leaves gif
// unchanged. Frames are appended, so pass a fresh GifFile.
bool ReadGif(const std::string& path, GifFile& gif) {
  int code = 0;
  GifFileType* file = DGifOpenFileName(path.c_str(), &code);
  if (file == nullptr) return false;
  if (DGifSlurp(file) == GIF_ERROR) {
    DGifCloseFile(file, &code);
    return false;
  }
  gif.width = file->SWidth;
  gif.height = file->SHeight;
  gif.aspectByte = file->AspectByte;
  // The canvas as a browser draws it: each frame over what the one before
  // left (its disposal applied), its transparent pixels showing through.
  std::vector<Rgb> canvas(static_cast<std::size_t>(gif.width) * gif.height, Rgb{0, 0, 0});
  for (int i = 0; i < file->ImageCount; ++i) {
    const SavedImage& image = file->SavedImages[i];
    GifFrame frame;
    frame.left = image.ImageDesc.Left;
    frame.top = image.ImageDesc.Top;
    frame.width = image.ImageDesc.Width;
    frame.height = image.ImageDesc.Height;
    const int size = image.ImageDesc.Width * image.ImageDesc.Height;
    frame.pixels.assign(image.RasterBits, image.RasterBits + size);
    // Only the frame's own table is read; a frame without one keeps an empty palette.
    if (const ColorMapObject* map = image.ImageDesc.ColorMap) {
      for (int c = 0; c < map->ColorCount; ++c) {
        frame.palette.push_back({map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue});
      }
    }
    GraphicsControlBlock control{};
    // Without a graphics control block the defaults stay, and a transparent index of -1 matches no
    // 8-bit pixel, so the frame is drawn opaque.
    if (DGifSavedExtensionToGCB(file, i, &control) == GIF_OK) {
      frame.delay = control.DelayTime;
      frame.transparent = control.TransparentColor;
      frame.disposal = control.DisposalMode;
    }
    // Copied before drawing, because DISPOSE_PREVIOUS has to bring back the canvas as this frame
    // found it.
    const std::vector<Rgb> before = canvas;
    const auto at = [](int y, int width, int x) {
      return static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x);
    };
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < frame.width; ++x) {
        const std::uint8_t index = frame.pixels[at(y, frame.width, x)];
        const int cx = frame.left + x;
        const int cy = frame.top + y;
        // Pixels beyond the canvas are clipped. Without the cx test they would land at the start
        // of the next row, since the canvas is one flat array.
        if (index == frame.transparent || cx >= gif.width || cy >= gif.height) continue;
        canvas[at(cy, gif.width, cx)] =
            index < frame.palette.size() ? frame.palette[index] : Rgb{0, 0, 0};
      }
    }
    // Stored before the disposal below, which only prepares the canvas for the next frame.
    frame.shown = canvas;
    if (frame.disposal == DISPOSE_PREVIOUS) canvas = before;
    // Clears just the frame's rectangle, cut to the canvas, to the black it started with. A frame
    // 10 wide at left 315 on a canvas 320 wide clears columns 315 to 319.
    if (frame.disposal == DISPOSE_BACKGROUND) {
      for (int y = frame.top; y < std::min(frame.top + frame.height, gif.height); ++y) {
        for (int x = frame.left; x < std::min(frame.left + frame.width, gif.width); ++x) {
          canvas[at(y, gif.width, x)] = Rgb{0, 0, 0};
        }
      }
    }
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& block = image.ExtensionBlocks[e];
      // The looping mark is an application extension whose first block is 11 bytes, an 8-byte name
      // and a 3-byte version. The length is tested first so that memcmp stays inside the block.
      if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
          std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0) {
        gif.loops = true;
      }
    }
    gif.frames.push_back(std::move(frame));
  }
  DGifCloseFile(file, &code);
  return true;
}

#ifdef VORLUND_TEST_VIDEO

// Hops from one top-level box to the next without reading the bodies, until mdat settles the
// answer. A file that ends or breaks off before any mdat gives false.
bool MoovBeforeMdat(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  bool moov = false;
  bool answer = false;
  for (;;) {
    std::uint8_t head[8];
    if (std::fread(head, 1, 8, file) != 8) break;
    // Box sizes are big-endian and include the header, so a 32-byte box leaves 24 bytes to skip
    // after these 8.
    std::uint64_t size = std::uint64_t{head[0]} << 24 | std::uint64_t{head[1]} << 16 |
                         std::uint64_t{head[2]} << 8 | head[3];
    std::uint64_t headBytes = 8;
    // A size of 1 means that the real size follows the type as 64 bits, which makes the header 16
    // bytes long.
    if (size == 1) {
      std::uint8_t large[8];
      if (std::fread(large, 1, 8, file) != 8) break;
      size = 0;
      for (const std::uint8_t b : large) size = size << 8 | b;
      headBytes = 16;
    }
    const std::string type(reinterpret_cast<const char*>(head + 4), 4);
    if (type == "moov") moov = true;
    if (type == "mdat") {
      answer = moov;
      break;
    }
    // A size smaller than the header would seek backwards and could loop forever. Size 0 also
    // stops here: it marks a box that runs to the end of the file, so no box can follow it.
    if (size < headBytes || std::fseek(file, static_cast<long>(size - headBytes), SEEK_CUR) != 0) {
      break;
    }
  }
  std::fclose(file);
  return answer;
}

namespace {

std::string Reason(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Owns the open container. format stays null when opening fails, and avformat_close_input accepts
// that, so the destructor fits every state Open can leave.
struct Input {
  AVFormatContext* format = nullptr;
  int stream = -1;
  ~Input() { avformat_close_input(&format); }
  bool Open(const std::string& path, std::string& error) {
    // This setting is global to the process, so it also silences FFmpeg's log for later calls.
    av_log_set_level(AV_LOG_QUIET);
    int code = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (code < 0) {
      error = "open: " + Reason(code);
      return false;
    }
    code = avformat_find_stream_info(format, nullptr);
    if (code < 0) {
      error = "stream info: " + Reason(code);
      return false;
    }
    stream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) {
      error = "no video stream";
      return false;
    }
    return true;
  }
};

}  // namespace

// Takes the stream's properties from its parameters, then reads the file to the end to list the
// packets. Packets are counted and appended on top of what info holds, so pass a fresh one.
bool ProbeVideo(const std::string& path, VideoInfo& info, std::string& error) {
  Input input;
  if (!input.Open(path, error)) return false;
  const AVStream* stream = input.format->streams[input.stream];
  info.codec = avcodec_get_name(stream->codecpar->codec_id);
  info.width = stream->codecpar->width;
  info.height = stream->codecpar->height;
  // The stream's own ratio wins; a numerator of 0 means it is unknown, and then the codec
  // parameters supply it. Both halves test the same numerator, so they come from the same source.
  info.aspectNum = stream->sample_aspect_ratio.num != 0 ? stream->sample_aspect_ratio.num
                                                        : stream->codecpar->sample_aspect_ratio.num;
  info.aspectDen = stream->sample_aspect_ratio.num != 0 ? stream->sample_aspect_ratio.den
                                                        : stream->codecpar->sample_aspect_ratio.den;
  info.rateNum = stream->avg_frame_rate.num;
  info.rateDen = stream->avg_frame_rate.den;
  const AVCodecParameters* codec = stream->codecpar;
  const char* pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(codec->format));
  info.pixelFormat = pixels != nullptr ? pixels : "";
  const char* profile = avcodec_profile_name(codec->codec_id, codec->profile);
  info.profile = profile != nullptr ? profile : "";
  info.level = codec->level;
  const auto name = [](const char* text) { return std::string(text != nullptr ? text : ""); };
  info.colorSpace = name(av_color_space_name(codec->color_space));
  info.colorPrimaries = name(av_color_primaries_name(codec->color_primaries));
  info.colorTransfer = name(av_color_transfer_name(codec->color_trc));
  info.colorRange = name(av_color_range_name(codec->color_range));
  const bool h264 = codec->codec_id == AV_CODEC_ID_H264;
  AVPacket* packet = av_packet_alloc();
  // Any negative result ends the loop, a read error as well as the end of the file.
  while (av_read_frame(input.format, packet) >= 0) {
    if (packet->stream_index == input.stream) {
      ++info.packets;
      VideoInfo::Packet seen;
      // Timestamps count units of the stream's time base: 512 at 1/12800 is 0.04 seconds.
      seen.seconds = static_cast<double>(packet->pts) * av_q2d(stream->time_base);
      seen.key = (packet->flags & AV_PKT_FLAG_KEY) != 0;
      // MP4 keeps H.264 as NAL units after 4-byte lengths; type 5 is an IDR slice.
      for (int at = 0; h264 && at + 4 < packet->size;) {
        // The length leaves out its own 4 bytes, so a 5-byte unit at offset 0 puts the next length
        // at offset 9.
        const std::uint32_t length =
            std::uint32_t{packet->data[at]} << 24 | std::uint32_t{packet->data[at + 1]} << 16 |
            std::uint32_t{packet->data[at + 2]} << 8 | packet->data[at + 3];
        // The type is the low five bits of the unit's first byte: 0x65 & 0x1F is 5.
        if ((packet->data[at + 4] & 0x1F) == 5) seen.idr = true;
        at += 4 + static_cast<int>(length);
      }
      info.order.push_back(seen);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  return true;
}

// limit bounds the size of the vector, so frames already in it count towards the limit.
bool DecodeVideo(const std::string& path, std::size_t limit, std::vector<VideoFrameData>& frames,
                 std::string& error) {
  Input input;
  if (!input.Open(path, error)) return false;
  const AVCodecParameters* parameters = input.format->streams[input.stream]->codecpar;
  const AVCodec* decoder = avcodec_find_decoder(parameters->codec_id);
  AVCodecContext* codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(codec, parameters);
  codec->thread_count = 1;
  if (avcodec_open2(codec, decoder, nullptr) < 0) {
    error = "cannot open the decoder";
    avcodec_free_context(&codec);
    return false;
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwsContext* scaler = nullptr;
  // Collects the frames the decoder has ready, which may be none or several per packet. A negative
  // result means it wants more input or is finished. Each receive call releases the frame's old
  // buffers first, so one AVFrame serves throughout.
  const auto take = [&]() {
    while (frames.size() < limit && avcodec_receive_frame(codec, frame) >= 0) {
      VideoFrameData data;
      data.width = frame->width;
      data.height = frame->height;
      const auto format = static_cast<AVPixelFormat>(frame->format);
      if (format == AV_PIX_FMT_PAL8) {
        // For PAL8 the second plane holds 256 native 32-bit words with alpha on top: 0xFF102030
        // becomes {0x10, 0x20, 0x30}.
        const auto* palette = reinterpret_cast<const std::uint32_t*>(frame->data[1]);
        for (int i = 0; i < 256; ++i) {
          data.palette.push_back({static_cast<std::uint8_t>(palette[i] >> 16),
                                  static_cast<std::uint8_t>(palette[i] >> 8),
                                  static_cast<std::uint8_t>(palette[i])});
        }
        for (int y = 0; y < frame->height; ++y) {
          // Rows lie linesize bytes apart, which can be more than the width, so copying row by row
          // keeps the padding out of indices.
          const std::uint8_t* row = frame->data[0] + y * frame->linesize[0];
          data.indices.insert(data.indices.end(), row, row + frame->width);
        }
        for (std::uint8_t index : data.indices) {
          data.rgb.insert(data.rgb.end(), data.palette[index].begin(), data.palette[index].end());
        }
      } else {
        // With the matrix and range the stream is tagged with; each chroma
        // sample over its own pixels.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, format, frame->width,
                                      frame->height, AV_PIX_FMT_RGB24, SWS_POINT | SWS_ACCURATE_RND,
                                      nullptr, nullptr, nullptr);
        // A frame with any tag other than BT.709, or with none, is converted with the BT.601
        // matrix.
        const int* matrix = sws_getCoefficients(
            frame->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_ITU601);
        // A range of 1 is full: the source follows its tag and the RGB output is always full. The
        // last three values are neutral brightness, contrast and saturation, where 1 << 16 is 1.0
        // in fixed point.
        sws_setColorspaceDetails(scaler, matrix, frame->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                                 matrix, 1, 0, 1 << 16, 1 << 16);
        data.rgb.resize(static_cast<std::size_t>(frame->width) * frame->height * 3);
        std::uint8_t* planes[1] = {data.rgb.data()};
        const int strides[1] = {frame->width * 3};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
      }
      frames.push_back(std::move(data));
    }
  };
  while (frames.size() < limit && av_read_frame(input.format, packet) >= 0) {
    if (packet->stream_index == input.stream) {
      avcodec_send_packet(codec, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // A null packet starts draining, so that frames held back for reordering come out too. If the
  // limit is already reached, take returns at once.
  avcodec_send_packet(codec, nullptr);
  take();
  sws_freeContext(scaler);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&codec);
  return true;
}

#else

bool MoovBeforeMdat(const std::string&) {
  return false;
}

// The error text lets a caller tell this build from an unreadable file.
bool ProbeVideo(const std::string&, VideoInfo&, std::string& error) {
  error = "built without FFmpeg";
  return false;
}

bool DecodeVideo(const std::string&, std::size_t, std::vector<VideoFrameData>&,
                 std::string& error) {
  error = "built without FFmpeg";
  return false;
}

#endif
