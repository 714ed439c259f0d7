// A recording: presented frames go through a bounded queue to an encoder on a
// worker thread, into a temporary file that gets its real name only once the
// encoder has closed it. When the queue is full, a headless run waits (no
// frame is lost and the bytes are the same on every run); a real-time front
// end drops the frame instead and says at the end how many it dropped.
// The worker draws each frame at the recording's size with the window's
// scaler and, below 70 frames a second, takes or mixes the frames on screen
// at each output frame's time (record_plan.h).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/capture_events.h"
#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/media_encoder.h"
#include "frontend/capture/output_files.h"
#include "frontend/capture/record_plan.h"
#include "frontend/platform/result.h"
#include "pc/screen.h"

namespace host::capture {

// The encoder for `settings`, loading the video module for the video formats;
// a usage error when this build or this machine has none.
Result<std::unique_ptr<MediaEncoder>> CreateEncoder(const EncoderSettings& settings);

class Recorder {
 public:
  struct Target {
    std::string path;  // the file to make; empty: the next vorlund-NNNN.EXT in `dir`
    std::string dir;
    std::string origin;  // what asked for it, before the reason of a failure ("--record: ")
  };

  // The recording's note at its end, or the reason it failed, goes to `events`.
  explicit Recorder(CaptureEvents& events) : events_(events) {}
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates the encoder and its temporary file and starts the worker. A
  // usage failure when the format is not available, an output failure when
  // the file, the encoder's memory or the worker cannot be had (nothing is
  // left then). A real-time recording drops frames when its
  // queue is full; any other waits.
  Status Start(const Target& target, const RecordPlan& plan);
  bool active() const { return worker_.joinable(); }
  // Offers one presented frame. False once the recording has failed; the
  // reason is among the events.
  bool Offer(const pc::Screen& screen);
  // Lets the worker finish the file in the background: no more frames.
  void Close();
  // The worker is through (the file finished or given up): Wait will not wait.
  bool Done();
  // Closes and waits for the file; true when it is complete under its name.
  // The note naming it (and the frames dropped, if any), or the reason it
  // failed, is among the events by then.
  bool Wait();

 private:
  Status Begin(const Target& target, const RecordPlan& plan);
  void Work();
  // The encoder thread: the queued frames, then the file saved and the
  // outcome among the events.
  void Encode();
  // Encodes the queued frames until the recording closes; a failure's
  // message is the cause alone.
  Status EncodeQueued();
  // Finishes the encoder and names the file, after the frames were
  // `encoded`; a failure's message is the whole line.
  Status Save(const Status& encoded);
  // The saved file, its length and dropped frames, or the failure, as events.
  void Announce(const Status& outcome);
  // Draws `frame` and hands the output frames it makes to the encoder.
  Status Record(const VideoFrame& frame);
  Status Put(const VideoFrame& frame, const std::uint32_t* picture);
  Status FlushBlend();
  std::string Shown() const;

  CaptureEvents& events_;
  std::unique_ptr<MediaEncoder> encoder_;
  OutputFile file_;
  Target target_;
  std::string extension_;
  std::string saved_;       // the file's name once it has one
  bool committed_ = false;  // the file is complete under `saved_`
  bool noted_ = false;      // no frame came: removed, and said so
  RecordPlan plan_;
  bool dropWhenFull_ = false;
  unsigned step_ = 1;
  std::uint64_t offered_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t encoded_ = 0;     // output frames
  std::uint64_t nextOutput_ = 0;  // below 70 fps, taking frames: the next output frame
  // The worker's: the scaled picture, and while blending the sum of the
  // shares of the output frame under way and the source frame it is at.
  FrameScaler scaler_;
  std::vector<std::uint32_t> picture_;
  std::vector<std::uint16_t> blendSum_;
  std::vector<std::uint32_t> blended_;
  std::uint32_t blendShares_ = 0;
  std::uint64_t blendOutput_ = 0;
  std::uint64_t source_ = 0;  // source frames drawn

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<VideoFrame>> queue_;  // filled in order, taken from the front
  std::vector<std::unique_ptr<VideoFrame>> spare_;
  std::size_t capacity_ = 0;
  bool closing_ = false;
  bool failed_ = false;
  bool done_ = false;         // the worker is through
  bool outOfMemory_ = false;  // a frame could not be had: the file is given up
  bool unsaid_ = false;       // the worker ran out of memory before it could say so
  std::thread worker_;
};

}  // namespace host::capture
