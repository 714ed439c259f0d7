// Animated GIF with giflib: 640 x 480 (2 x 2.4 nearest-neighbour, rows
// repeated 2, 3, 2, 3, 2, so aspect-correct), each frame with its own exact
// 256-colour local palette, looping forever.
//
// Browsers play frame delays under 2 hundredths of a second as 10, so the GIF
// takes every second presented frame (35.04 a second) and gives each a delay
// of 2 or 3 hundredths: frame k starts at round(k * 2 / 70.086 s) in
// hundredths, so the delays average exactly 2 / 70.086 s (2.854 hundredths,
// mostly 3 with a 2 about every seventh frame) and never drift by more than
// half a hundredth from the flight.
#pragma once

#include <cstdint>
#include <vector>

#include "frontend/capture/media_encoder.h"

struct GifFileType;
struct ColorMapObject;

namespace host {

class GifEncoder : public MediaEncoder {
 public:
  GifEncoder();
  ~GifEncoder() override;
  bool Open(int fd, std::string& error) override;
  bool Write(const VideoFrame& frame, std::string& error) override;
  bool Close(std::string& error) override;
  unsigned FrameStep() const override { return 2; }

  // The delay of the k-th frame of the GIF (from 0), in hundredths of a second.
  static std::uint16_t DelayOf(std::uint64_t k);

 private:
  bool Failed(int code, std::string& error);
  bool Flush();
  int fd_ = -1;
  std::vector<std::uint8_t> pending_;  // written to the file 64 KiB at a time
  GifFileType* gif_ = nullptr;
  ColorMapObject* colours_ = nullptr;
  std::vector<std::uint8_t> scaled_;
  std::uint64_t written_ = 0;
  int writeErrno_ = 0;
  friend int WriteGifBytes(GifFileType*, const std::uint8_t*, int);
};

}  // namespace host
