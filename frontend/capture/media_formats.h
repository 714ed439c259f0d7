// The recording formats and their names, written once: the extension of a
// --record file, the value of --record-format and every message listing them.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace host::capture {

enum class MediaFormat { kGif, kAvi, kMp4, kMkv, kWebm };

struct MediaFormatName {
  MediaFormat format;
  const char* name;  // also the file extension
};
inline constexpr std::array<MediaFormatName, 5> kMediaFormats = {{{MediaFormat::kGif, "gif"},
                                                                  {MediaFormat::kAvi, "avi"},
                                                                  {MediaFormat::kMp4, "mp4"},
                                                                  {MediaFormat::kMkv, "mkv"},
                                                                  {MediaFormat::kWebm, "webm"}}};

// The format named exactly `name` ("gif", ...), or nothing.
inline std::optional<MediaFormat> FormatOfName(std::string_view name) {
  for (const MediaFormatName& f : kMediaFormats) {
    if (name == f.name) return f.format;
  }
  return std::nullopt;
}

// The format of a file name's extension, in any case ("x.GIF" too), or nothing.
inline std::optional<MediaFormat> FormatOfPath(std::string_view path) {
  const std::size_t dot = path.rfind('.');
  const std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return std::nullopt;
  }
  std::string extension(path.substr(dot + 1));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return FormatOfName(extension);
}

inline const char* ExtensionOf(MediaFormat format) {
  for (const MediaFormatName& f : kMediaFormats) {
    if (f.format == format) return f.name;
  }
  return "";
}

// "gif, avi, mp4, mkv, webm"
inline std::string FormatList() {
  std::string list;
  for (const MediaFormatName& f : kMediaFormats) {
    if (!list.empty()) list += ", ";
    list += f.name;
  }
  return list;
}

}  // namespace host::capture
