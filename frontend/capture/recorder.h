// A recording: presented frames go through a bounded queue to an encoder on a
// worker thread, into a temporary file that gets its real name only once the
// encoder has closed it. When the queue is full, a headless run waits (no
// frame is lost and the bytes are the same on every run); a real-time front
// end drops the frame instead and says at the end how many it dropped.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontend/capture/media_encoder.h"

namespace host {

// The format of a file name's extension, or nothing.
std::optional<MediaFormat> FormatOfPath(const std::string& path);
std::optional<MediaFormat> FormatOfName(const std::string& name);
const char* ExtensionOf(MediaFormat format);
// "gif, avi, mp4, mkv"
std::string FormatList();
// The encoder for `settings`, loading the video module for the video formats;
// nullptr with a one-line reason when this build or this machine has none.
std::unique_ptr<MediaEncoder> CreateEncoder(const EncoderSettings& settings, std::string& error);

class Recorder {
 public:
  struct Target {
    std::string path;  // the file to make; empty: the next vorlund-NNNN.EXT in `dir`
    std::string dir;
  };

  ~Recorder();
  // Creates the encoder and its temporary file and starts the worker. Returns
  // 0, or the exit code with a reason: kExitUsage when the format is not
  // available, kExitOutput when the file cannot be made. A real-time
  // recording drops frames when its queue is full; any other waits.
  int Start(const Target& target, const EncoderSettings& settings, std::string& error);
  bool active() const { return worker_.joinable(); }
  // Offers one presented frame (graphics memory and DAC as they stand). False
  // once the recording has failed; the reason has been printed.
  bool Offer();
  // Lets the worker finish the file in the background: no more frames.
  void Close();
  // Closes and waits for the file; true when it is complete under its name.
  // The worker prints a note naming it (and the frames dropped, if any), or
  // the reason it failed, on standard error.
  bool Wait();

 private:
  int Begin(const Target& target, const EncoderSettings& settings, std::string& error);
  void Work();

  std::unique_ptr<MediaEncoder> encoder_;
  Target target_;
  std::string extension_;
  std::string temporary_;
  bool dropWhenFull_ = false;
  unsigned step_ = 1;
  std::uint64_t offered_ = 0;
  std::uint64_t dropped_ = 0;
  std::uint64_t encoded_ = 0;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<VideoFrame>> queue_;  // filled in order, taken from the front
  std::vector<std::unique_ptr<VideoFrame>> spare_;
  std::size_t capacity_ = 0;
  bool closing_ = false;
  bool failed_ = false;
  bool outOfMemory_ = false;  // a frame could not be taken: the file is given up
  std::string saved_;
  std::thread worker_;
};

}  // namespace host
