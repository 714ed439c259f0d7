// Animated GIF with giflib, looping forever, every frame with its own exact
// local palette. The picture is scaled by whole-pixel repeats only: 640 x 480
// (2 x 2.4, rows repeated 2, 3, 2, 3, 2, so aspect-correct; the default),
// 320 x 240 (every fifth row twice), 320 x 200 as it is (with the GIF's pixel
// aspect field at 5:6), or 640 x 400 (2 x 2, square pixels).
//
// Smallest without changing a shown pixel: each frame after the first covers
// only the rectangle around the pixels whose colour changed, is kept on the
// canvas for the next (no disposal), and draws the pixels that keep their
// colour either with their own index or with a transparent one that no
// changed pixel uses, whichever compresses smaller; its colour table is the
// smallest power of two that holds the indices it draws. A frame that shows
// the same colours as the one before adds its delay to that one.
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
#include "frontend/capture/upscale.h"

struct GifFileType;
struct ColorMapObject;

namespace host::capture {

struct GifLibrary;

class GifEncoder : public MediaEncoder {
 public:
  // The size of `settings` must be one of the four above (record_plan.h
  // allows no other).
  explicit GifEncoder(const EncoderSettings& settings);
  ~GifEncoder() override;
  Status Open(int fd) override;
  Status Write(const VideoFrame& frame, const std::uint32_t* picture) override;
  Status Close() override;
  unsigned FrameStep() const override { return 2; }

  // The delay of the k-th frame of the GIF (from 0), in hundredths of a second.
  static std::uint16_t DelayOf(std::uint64_t k);

 private:
  // giflib's failure `code`, or the write's that caused it.
  Status Failed(int code) const;
  bool Flush();
  // Writes the pending frame over what the canvas shows.
  Status PutWaiting();
  const GifLibrary* gifLib_ = nullptr;  // giflib, from Open on
  int fd_ = -1;
  ScalePattern scale_;
  bool native_ = false;
  std::vector<std::uint8_t> pending_;  // written to the file 64 KiB at a time
  GifFileType* gif_ = nullptr;
  ColorMapObject* colours_ = nullptr;
  std::vector<std::uint8_t> scaled_;
  std::vector<std::uint8_t> alternative_;  // the frame drawn with its transparent index
  // How many bits GIF's LZW makes of a rectangle of pixels: how the two ways
  // of drawing a frame are compared.
  class LzwCounter {
   public:
    std::size_t Bits(const std::uint8_t* pixels, std::size_t width, std::size_t height,
                     std::size_t stride, int depth);

   private:
    std::vector<std::uint32_t> table_;  // (prefix, byte) -> generation << 12 | code
    std::uint32_t generation_ = 0;
  };
  LzwCounter lzw_;
  std::vector<std::uint32_t> rowStart_;  // the first output row of each source row, and the end
  // The frame waiting for its delay to be known, and what the canvas shows.
  VideoFrame waiting_{};
  bool hasWaiting_ = false;
  std::uint32_t waitingDelay_ = 0;
  VideoFrame shown_{};
  bool shownValid_ = false;
  std::uint64_t written_ = 0;  // frames offered
  int writeErrno_ = 0;
  friend int WriteGifBytes(GifFileType*, const std::uint8_t*, int);
};

}  // namespace host::capture
