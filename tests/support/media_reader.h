// Reads recordings back for checking: GIF frames with giflib, and video
// containers and frames with FFmpeg's libraries (when the build has them).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using Rgb = std::array<std::uint8_t, 3>;

struct GifFrame {
  int left = 0;  // the frame's rectangle on the canvas
  int top = 0;
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // indices into `palette`, width x height
  std::vector<Rgb> palette;          // the frame's local colour table
  int delay = -1;                    // hundredths of a second
  int transparent = -1;              // the transparent index, or -1
  int disposal = 0;
  std::vector<Rgb> shown;  // the whole canvas once this frame is drawn
};

struct GifFile {
  int width = 0;
  int height = 0;
  int aspectByte = 0;  // the screen's pixel aspect field
  bool loops = false;  // NETSCAPE2.0 extension present
  std::vector<GifFrame> frames;
};

// False when the file is missing or is not a GIF giflib can read.
bool ReadGif(const std::string& path, GifFile& gif);

struct VideoFrameData {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> indices;  // pal8 streams only
  std::vector<Rgb> palette;           // pal8 streams only
  std::vector<std::uint8_t> rgb;      // every stream: RGB24, row-major
};

struct VideoInfo {
  std::string codec;
  int width = 0;
  int height = 0;
  int aspectNum = 0;  // sample aspect ratio
  int aspectDen = 0;
  int rateNum = 0;  // average frame rate
  int rateDen = 0;
  std::int64_t packets = 0;  // frames in the container
  std::string pixelFormat;   // "yuv420p"
  std::string profile;       // "High"
  int level = 0;             // H.264: 10 x the level
  std::string colorSpace;    // the tags: "bt709", "smpte170m", ...
  std::string colorPrimaries;
  std::string colorTransfer;
  std::string colorRange;  // "tv" (limited) or "pc"
  struct Packet {
    double seconds = 0;  // presentation time
    bool key = false;
    bool idr = false;  // H.264: holds an IDR slice
  };
  std::vector<Packet> order;  // every packet, in decoding order
};

// Whether an MP4's top-level "moov" box comes before its "mdat".
bool MoovBeforeMdat(const std::string& path);

// Reads the container's first video stream and counts its packets.
bool ProbeVideo(const std::string& path, VideoInfo& info, std::string& error);
// Decodes up to `limit` frames.
bool DecodeVideo(const std::string& path, std::size_t limit, std::vector<VideoFrameData>& frames,
                 std::string& error);
