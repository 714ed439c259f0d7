// What a recording encoder sees: whole presented frames, graphics memory and
// the DAC as 8-bit colours, in order. The GIF encoder is part of the program;
// the video encoders live in the vorlund-video module, which is loaded only
// when a video format is asked for and reached through its table
// (video_table.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "frontend/capture/media_formats.h"
#include "frontend/platform/result.h"
#include "pc/dac.h"
#include "pc/video.h"

namespace host::capture {

struct VideoFrame {
  std::array<std::uint8_t, pc::kScreenBytes> pixels{};
  pc::Palette8 palette{};  // each 6-bit DAC value v as round(v * 255 / 63)
};

struct EncoderSettings {
  MediaFormat format = MediaFormat::kGif;
  int quality = 18;       // H.264 and VP9: constant rate factor, 0 (lossless) to 51
  bool realTime = false;  // a window's recording: favour speed where there is a choice
  // The frame. `scaled`: each frame comes as a picture of width x height
  // XRGB pixels (0xFFRRGGBB), already scaled and boxed; else as the 320 x 200
  // indices and palette.
  int width = 320;
  int height = 200;
  bool scaled = false;
  // The shape of a pixel: 5:6 for the 320 x 200 picture shown 4:3.
  int aspectNum = 1;
  int aspectDen = 1;
  // Frames a second, exactly: the VGA's 125,875 / 1,796 unless fewer are asked.
  int rateNum = 125'875;
  int rateDen = 1'796;
};

class MediaEncoder {
 public:
  virtual ~MediaEncoder() = default;
  // Starts writing into `fd`: an empty file, open for reading and writing,
  // that stays the caller's (the encoder writes it, never closes it, and
  // never opens a file by name). A failure's message is the cause alone
  // ("giflib: ...", "No space left on device").
  virtual Status Open(int fd) = 0;
  // One frame; `picture` is the scaled picture when the settings ask for one
  // (rows width * 4 bytes apart), else nullptr.
  virtual Status Write(const VideoFrame& frame, const std::uint32_t* picture) = 0;
  // Writes what is left and closes the file; the file plays only after this.
  virtual Status Close() = 0;
  // Every how many presented frames one is encoded (the GIF takes every second).
  virtual unsigned FrameStep() const { return 1; }
};

}  // namespace host::capture
