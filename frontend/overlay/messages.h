// What the on-screen messages say, as a value that depends only on the calls
// made and the time they are asked at (the host's real clock, in
// nanoseconds): short notes that vanish after a while, the pause sign, the
// recording indicator with its running time, and whether the help shows.
// Nothing here draws; DrawOverlay (overlay.h) draws a view.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace overlay {

inline constexpr std::uint64_t kNoteNs = 3'000'000'000;  // how long a note stays
inline constexpr std::size_t kMaxNotes = 4;              // older ones give way

// What to draw at one moment. Equal views draw the same picture, so a host
// redraws only when the view changed.
struct OverlayView {
  std::vector<std::string> notes;  // oldest first, UTF-8
  bool paused = false;
  std::optional<std::string> recording;  // the indicator's text, "REC 0:12"
  bool help = false;
  bool operator==(const OverlayView&) const = default;
  bool Empty() const { return notes.empty() && !paused && !recording && !help; }
};

// "Screenshot saved: vorlund-0001.png" for a file at `path`: its name alone.
std::string ScreenshotSavedText(const std::string& path);
// "Recording stopped: 12.3 s", the length in tenths of a second, rounded.
std::string RecordingStoppedText(std::uint64_t lengthNs);
std::string FramesDroppedText(std::uint64_t frames);
// "REC 0:12", "REC 12:05", "REC 1:02:03": the time recorded, in whole seconds.
std::string RecordingIndicatorText(std::uint64_t elapsedNs);

class Messages {
 public:
  // A note until `nowNs` + kNoteNs. The same text as the newest note renews it.
  void Post(const std::string& text, std::uint64_t nowNs);
  void ScreenshotSaved(const std::string& path, std::uint64_t nowNs);
  void RecordingStarted(std::uint64_t nowNs);
  // `lengthNs`: the length of the recording as written.
  void RecordingStopped(std::uint64_t lengthNs, std::uint64_t nowNs);
  void FramesDropped(std::uint64_t frames, std::uint64_t nowNs);
  // The recording ended without a file: the indicator goes, `why` is the note.
  void RecordingFailed(const std::string& why, std::uint64_t nowNs);
  // Shows or hides the pause sign (the notes "Paused" and "Resumed" are the
  // player's, posted as any other).
  void SetPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  // A line under the notes while it is set, as "Fast-forward 24%"; it does
  // not expire.
  void SetProgress(std::optional<std::string> text) { progress_ = std::move(text); }
  const std::optional<std::string>& progress() const { return progress_; }
  void SetHelp(bool shown) { help_ = shown; }
  bool help() const { return help_; }

  OverlayView View(std::uint64_t nowNs) const;
  // The first time after `nowNs` at which View changes without a call: a note
  // expires or the recording's clock ticks; UINT64_MAX when nothing will.
  std::uint64_t NextChangeNs(std::uint64_t nowNs) const;

 private:
  struct Note {
    std::string text;
    std::uint64_t untilNs;
  };
  std::vector<Note> notes_;
  bool paused_ = false;
  bool help_ = false;
  std::optional<std::string> progress_;
  std::optional<std::uint64_t> recordingSinceNs_;
};

}  // namespace overlay
