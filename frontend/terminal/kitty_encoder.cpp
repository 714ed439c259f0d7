/*
 * Turns a frame of palette indices into one kitty image: expanded to RGB, deflated, written as
 * base64 and cut into escape sequences on the end of the caller's string. The member buffers hold
 * the stages in between and are reused from frame to frame. Nothing is appended until compression
 * has succeeded, so a frame given up leaves the string as it was.
 */
#include "frontend/terminal/kitty_encoder.h"

#include <zlib.h>

#include <algorithm>

namespace host::term {
namespace {

constexpr std::size_t kChunk = 4096;  // base64 bytes a chunk, as the protocol allows

}  // namespace

// A tail of one or two bytes is padded with zero bits, then with '=' to four digits: the single
// byte 0x4D gives digits 19 and 16, so "TQ==".
void AppendBase64(const std::uint8_t* data, std::size_t size, std::string& out) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3u <= size; i += 3u) {
    const std::uint32_t v = (static_cast<std::uint32_t>(data[i]) << 16) |
                            (static_cast<std::uint32_t>(data[i + 1u]) << 8) | data[i + 2u];
    out += kDigits[(v >> 18) & 63u];
    out += kDigits[(v >> 12) & 63u];
    out += kDigits[(v >> 6) & 63u];
    out += kDigits[v & 63u];
  }
  if (i < size) {
    std::uint32_t v = static_cast<std::uint32_t>(data[i]) << 16;
    if (i + 1u < size) v |= static_cast<std::uint32_t>(data[i + 1u]) << 8;
    out += kDigits[(v >> 18) & 63u];
    out += kDigits[(v >> 12) & 63u];
    out += i + 1u < size ? kDigits[(v >> 6) & 63u] : '=';
    out += '=';
  }
}

void KittyEncoder::Encode(Pixels pixels, const pc::Palette8& palette, std::uint32_t cols,
                          std::uint32_t rows, std::string& out) {
  if (cols == 0 || rows == 0) return;
  // The header below states the fixed screen size, so `pixels` must hold exactly that many
  // indices.
  rgb_.resize(pixels.size() * 3u);
  std::uint8_t* to = rgb_.data();
  for (const std::uint8_t index : pixels) {
    to[0] = palette[index][0];
    to[1] = palette[index][1];
    to[2] = palette[index][2];
    to += 3;
  }
  // The worst-case size goes in as the capacity, and compress2 overwrites it with the real length;
  // past that length packed_ holds nothing of use.
  uLongf packedSize = compressBound(static_cast<uLong>(rgb_.size()));
  packed_.resize(packedSize);
  // The fastest level: the picture is mostly runs, and the CPU is the PC's.
  if (compress2(packed_.data(), &packedSize, rgb_.data(), static_cast<uLong>(rgb_.size()), 1) !=
      Z_OK) {
    return;
  }
  base64_.clear();
  AppendBase64(packed_.data(), packedSize, base64_);
  // Only the first chunk carries the image's keys. 10000 base64 bytes go as 4096, 4096 and 1808,
  // with m=1, m=1 and m=0.
  for (std::size_t at = 0; at < base64_.size(); at += kChunk) {
    const std::size_t length = std::min(kChunk, base64_.size() - at);
    const bool more = at + length < base64_.size();
    out += "\x1b_G";
    if (at == 0) {
      out += "a=T,f=24,o=z,s=" + std::to_string(pc::kScreenWidth) +
             ",v=" + std::to_string(pc::kScreenHeight) +
             ",i=1,p=1,z=-1,C=1,q=2,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ',';
    }
    out += more ? "m=1;" : "m=0;";
    out.append(base64_, at, length);
    out += "\x1b\\";
  }
}

}  // namespace host::term
