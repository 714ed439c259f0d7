/*
 * Keeps the state behind the messages and turns it into text only when asked. The event methods
 * word their note and hand it to Post, which stamps it with its expiry; those about a recording
 * also set or clear the start time that the indicator counts from. View and NextChangeNs change
 * nothing: they skip expired notes, which stay stored until the next Post removes them.
 */
#include "frontend/overlay/messages.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace overlay {
namespace {

constexpr std::uint64_t kSecondNs = 1'000'000'000;

}  // namespace

std::string ScreenshotSavedText(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return "Screenshot saved: " + (slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string RecordingStoppedText(std::uint64_t lengthNs) {
  // Adds half a tenth before dividing, to round: 12,350,000,000 ns gives 124 tenths, "12.4". Whole
  // numbers also keep the point independent of the C locale.
  const std::uint64_t tenths = (lengthNs + kSecondNs / 20) / (kSecondNs / 10);
  char text[64];
  std::snprintf(text, sizeof text, "Recording stopped: %llu.%llu s",
                static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string FramesDroppedText(std::uint64_t frames) {
  return "Frames dropped: " + std::to_string(frames);
}

std::string RecordingIndicatorText(std::uint64_t elapsedNs) {
  const std::uint64_t s = elapsedNs / kSecondNs;
  char text[64];
  // Minutes are padded to two digits only behind an hour: 3723 s reads "1:02:03", 62 s reads
  // "1:02".
  if (s >= 3600) {
    std::snprintf(
        text, sizeof text, "REC %llu:%02llu:%02llu", static_cast<unsigned long long>(s / 3600),
        static_cast<unsigned long long>(s / 60 % 60), static_cast<unsigned long long>(s % 60));
  } else {
    std::snprintf(text, sizeof text, "REC %llu:%02llu", static_cast<unsigned long long>(s / 60),
                  static_cast<unsigned long long>(s % 60));
  }
  return text;
}

void Messages::Post(const std::string& text, std::uint64_t nowNs) {
  // A note is over at exactly `untilNs`; View and NextChangeNs use the same limit and must go on
  // agreeing with it.
  std::erase_if(notes_, [&](const Note& note) { return note.untilNs <= nowNs; });
  const std::uint64_t until = nowNs + kNoteNs;
  // Only the newest note is compared. The same text further up is left alone and a second note is
  // added.
  if (!notes_.empty() && notes_.back().text == text) {
    notes_.back().untilNs = until;
    return;
  }
  notes_.push_back({text, until});
  // One call adds at most one note, so dropping the oldest one is enough to keep the limit.
  if (notes_.size() > kMaxNotes) notes_.erase(notes_.begin());
}

void Messages::ScreenshotSaved(const std::string& path, std::uint64_t nowNs) {
  Post(ScreenshotSavedText(path), nowNs);
}

void Messages::RecordingStarted(std::uint64_t nowNs) {
  recordingSinceNs_ = nowNs;
  Post("Recording started", nowNs);
}

void Messages::RecordingStopped(std::uint64_t lengthNs, std::uint64_t nowNs) {
  recordingSinceNs_.reset();
  Post(RecordingStoppedText(lengthNs), nowNs);
}

void Messages::FramesDropped(std::uint64_t frames, std::uint64_t nowNs) {
  Post(FramesDroppedText(frames), nowNs);
}

void Messages::RecordingFailed(const std::string& why, std::uint64_t nowNs) {
  recordingSinceNs_.reset();
  Post(why, nowNs);
}

OverlayView Messages::View(std::uint64_t nowNs) const {
  OverlayView view;
  for (const Note& note : notes_) {
    if (note.untilNs > nowNs) view.notes.push_back(note.text);
  }
  // Last in the list, so DrawNotes puts it lowest, beneath the newest note.
  if (progress_) view.notes.push_back(*progress_);
  view.paused = paused_;
  if (recordingSinceNs_) {
    // A time before the start counts as zero elapsed; the unsigned difference would otherwise wrap
    // to a huge one.
    view.recording = RecordingIndicatorText(nowNs - std::min(nowNs, *recordingSinceNs_));
  }
  view.help = help_;
  return view;
}

// The pause sign, the help and the progress line change only by a call, so they play no part here.
std::uint64_t Messages::NextChangeNs(std::uint64_t nowNs) const {
  std::uint64_t next = std::numeric_limits<std::uint64_t>::max();
  for (const Note& note : notes_) {
    if (note.untilNs > nowNs) next = std::min(next, note.untilNs);
  }
  if (recordingSinceNs_ && nowNs >= *recordingSinceNs_) {
    const std::uint64_t elapsed = nowNs - *recordingSinceNs_;
    // Ticks are counted from the start of the recording, not from whole seconds of the clock:
    // started at 5.2 s and asked at 7.9 s, 2.7 s have elapsed and the next tick is at 8.2 s.
    next = std::min(next, *recordingSinceNs_ + (elapsed / kSecondNs + 1) * kSecondNs);
  }
  return next;
}

}  // namespace overlay
