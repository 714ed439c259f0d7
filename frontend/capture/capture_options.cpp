/*
 * Works in two steps around the command line's parsing. Registration binds each option to a
 * string, either straight in the settings or in a holding struct for text that still has to be
 * checked. Once the parser has filled these, the reading step turns the held text into numbers,
 * ranges and enum values in the settings. It returns at the first mistake, so after a failure the
 * settings may be partly filled and are not for use.
 */
#include "frontend/capture/capture_options.h"

#include "frontend/base/option_reading.h"
#include "frontend/capture/media_formats.h"

namespace host::capture {
namespace {

// "A:B", "A:" (to the end) or "N" (that frame alone), frames from 1.
Status ReadFrameRange(const std::string& text, std::uint64_t& first, std::uint64_t& last) {
  const std::string name = "--capture-range";
  const std::size_t colon = text.find(':');
  if (colon == std::string::npos) {
    if (Status status = ReadNumber(name, text, 1, UINT64_MAX, first); !status.ok()) return status;
    last = first;
    return {};
  }
  if (Status status = ReadNumber(name, text.substr(0, colon), 1, UINT64_MAX, first); !status.ok()) {
    return status;
  }
  // "200:" has its colon last: the range stays open, with UINT64_MAX standing for no end.
  if (colon + 1 == text.size()) {
    last = UINT64_MAX;
    return {};
  }
  if (Status status = ReadNumber(name, text.substr(colon + 1), 1, UINT64_MAX, last); !status.ok()) {
    return status;
  }
  // Equal ends pass, so "7:7" means the same as "7"; "9:5" is refused, though both outputs are
  // already written by then.
  if (first > last) return Status::Usage(name + ": '" + text + "' ends before it starts");
  return {};
}

}  // namespace

// Both structs must outlive the parsing, which writes into them. Handles are kept where the
// reading step asks whether the option was given; the modes without one have a default text that
// is read either way, and an absent --screenshot-at is just an empty list.
void AddCaptureOptions(CLI::App& app, CaptureSettings& settings, CaptureOptions& given) {
  OptionGroup group(app, "capture");
  given.capture = group.Value("--capture", settings.captureDir);
  given.range = group.Value("--capture-range", given.rangeText);
  given.record = group.Value("--record", settings.recordFile);
  given.recordFormat = group.Value("--record-format", given.recordFormatText);
  given.recordSize = group.Value("--record-size", given.recordSizeText);
  given.recordFps = group.Value("--record-fps", given.recordFpsText);
  group.Value("--record-fps-mode", given.recordFpsModeText);
  given.recordPreset = group.Value("--record-preset", given.recordPresetText);
  given.quality = group.Value("--quality", given.qualityText);
  given.screenshotDir = group.Value("--screenshot-dir", settings.screenshotDir);
  group.Value("--screenshot-format", given.screenshotFormatText);
  group.Values("--screenshot-at", given.screenshotAtText);
}

Status ReadCaptureOptions(const CaptureOptions& given, CaptureSettings& settings) {
  if (Status status = NeedsName(given.capture, settings.captureDir, "folder"); !status.ok()) {
    return status;
  }
  if (Status status = NeedsName(given.record, settings.recordFile, "file"); !status.ok()) {
    return status;
  }
  if (Status status = NeedsName(given.screenshotDir, settings.screenshotDir, "folder");
      !status.ok()) {
    return status;
  }
  if (Given(given.range)) {
    if (Status status =
            ReadFrameRange(given.rangeText, settings.captureFirst, settings.captureLast);
        !status.ok()) {
      return status;
    }
  }
  RecordRequest& record = settings.record;
  if (Given(given.quality)) {
    // Read into 64 bits, as ReadNumber wants; the limit of 51 makes the cast to int lossless.
    std::uint64_t quality = 0;
    if (Status status = ReadNumber("--quality", given.qualityText, 0, 51, quality); !status.ok()) {
      return status;
    }
    record.quality = static_cast<int>(quality);
  }
  // The size has no default text to parse, so without the option record.size stays as the settings
  // had it.
  if (Given(given.recordSize)) {
    Result<RecordSize> size = ParseRecordSize(given.recordSizeText);
    if (!size.ok()) return size.error();
    record.size = size.value();
  }
  if (Given(given.recordFps)) {
    if (Status status = Choose<int>("--record-fps", given.recordFpsText,
                                    {{"70", 70}, {"60", 60}, {"30", 30}}, record.fps);
        !status.ok()) {
      return status;
    }
  }
  if (Status status = Choose<bool>("--record-fps-mode", given.recordFpsModeText,
                                   {{"drop", false}, {"blend", true}}, record.blend);
      !status.ok()) {
    return status;
  }
  // The one accepted name maps to true; without the option record.upload is left alone.
  if (Given(given.recordPreset)) {
    if (Status status = Choose<bool>("--record-preset", given.recordPresetText, {{"upload", true}},
                                     record.upload);
        !status.ok()) {
      return status;
    }
  }
  for (const std::string& text : given.screenshotAtText) {
    std::uint64_t frame = 0;
    if (Status status = ReadNumber("--screenshot-at", text, 1, UINT64_MAX, frame); !status.ok()) {
      return status;
    }
    // Order and repeats are kept here; CaptureOutputs::Prepare sorts the frames and drops
    // duplicates.
    settings.screenshotAt.push_back(frame);
  }
  // Has to follow the preset, since the choice below reads record.upload. With the preset alone,
  // the default text "gif" is looked up but MP4 is stored; with "--record-format gif" as well, GIF
  // stays.
  settings.recordFormatGiven = Given(given.recordFormat);
  if (const auto format = FormatOfName(given.recordFormatText)) {
    // The upload preset makes Ctrl+F7 record MP4 unless a format is named.
    settings.recordFormat =
        record.upload && !settings.recordFormatGiven ? MediaFormat::kMp4 : *format;
  } else {
    return Status::Usage("--record-format: '" + given.recordFormatText + "' is not one of " +
                         FormatList());
  }
  return Choose<ScreenshotFormat>(
      "--screenshot-format", given.screenshotFormatText,
      {{"raw", ScreenshotFormat::kRaw}, {"upscaled", ScreenshotFormat::kUpscaled}},
      settings.screenshotFormat);
}

}  // namespace host::capture
