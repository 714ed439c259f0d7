/*
 * Draws the on-screen messages over the picture, on either of two paths. Take, Follow and
 * ToggleHelp change the messages and set dirty_; Stale reports that flag or a timed change that
 * has come due. DrawOver, for the software path, and Render, for the accelerated one, then draw
 * the view of one instant, clear the flag and work out when the view next changes by itself.
 */
#include "frontend/window/window_overlay.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

#include "frontend/overlay/player_help.h"
#include "frontend/platform/host_clock.h"

namespace host {
namespace {

// `runs` and the rows of `rects`, as runs top to bottom, none touching.
void MergeRows(const std::vector<capture::RowRun>& runs, const std::vector<overlay::Rect>& rects,
               std::vector<capture::RowRun>& out) {
  out = runs;
  for (const overlay::Rect& r : rects) out.push_back({r.y, r.y + r.h});
  std::sort(out.begin(), out.end(),
            [](const capture::RowRun& a, const capture::RowRun& b) { return a.first < b.first; });
  std::size_t kept = 0;
  for (const capture::RowRun& run : out) {
    // Empty runs are dropped here, since one between two others could join or split nothing.
    if (run.end <= run.first) continue;
    // Sorted by first row, a run can only meet the last one kept. Runs that merely touch are
    // joined too: {0, 10}, {20, 30} and a rectangle over rows 8 to 12, which is {8, 13}, give {0,
    // 13} and {20, 30}.
    if (kept > 0 && run.first <= out[kept - 1].end) {
      // The larger end wins, as a run may lie wholly inside the one before it.
      out[kept - 1].end = std::max(out[kept - 1].end, run.end);
    } else {
      // Compacts in place: kept never passes the run being read, so nothing unread is overwritten.
      out[kept++] = run;
    }
  }
  out.resize(kept);
}

}  // namespace

void WindowOverlay::Take(const capture::CaptureEvent& event) {
  const std::uint64_t now = MonotonicNs();
  switch (event.kind) {
    case capture::CaptureEvent::Kind::kScreenshotSaved:
      messages_.ScreenshotSaved(event.path, now);
      break;
    case capture::CaptureEvent::Kind::kRecordingStarted:
      messages_.RecordingStarted(now);
      break;
    case capture::CaptureEvent::Kind::kRecordingSaved:
      messages_.RecordingStopped(event.lengthNs, now);
      break;
    case capture::CaptureEvent::Kind::kFramesDropped:
      messages_.FramesDropped(event.frames, now);
      break;
    case capture::CaptureEvent::Kind::kRecordingFailed:
      messages_.RecordingFailed(event.text, now);
      break;
    case capture::CaptureEvent::Kind::kOther:
      // Other events show their text only when they report a failure.
      if (event.failure) messages_.Post(event.text, now);
      break;
  }
  dirty_ = true;
}

void WindowOverlay::Follow(const player::PlayerState& player) {
  if (messages_.paused() != player.paused) {
    messages_.SetPaused(player.paused);
    dirty_ = true;
  }
  // Compares serials, not texts, so the same note raised twice is posted twice. An empty note
  // still moves the serial on.
  if (player.noteSerial != playerNote_) {
    playerNote_ = player.noteSerial;
    if (!player.note.empty()) messages_.Post(player.note, MonotonicNs());
    dirty_ = true;
  }
  std::optional<std::string> progress;
  // A start of 0 is excluded before the division. Frame 350 of 1400 gives 25%; outside
  // fast-forward the progress stays empty, which takes an earlier one off the screen.
  if (player.fastForward && player.startAt > 0) {
    progress = "Fast-forward " + std::to_string(player.frame * 100 / player.startAt) + "%";
  }
  if (progress != messages_.progress()) {
    messages_.SetProgress(std::move(progress));
    dirty_ = true;
  }
}

void WindowOverlay::ToggleHelp() {
  messages_.SetHelp(!messages_.help());
  dirty_ = true;
}

bool WindowOverlay::Stale() const {
  return dirty_ || MonotonicNs() >= nextChangeNs_;
}

// Hands back the instant the view was taken at, so that callers ask for the next change from that
// same instant and none falls in between.
overlay::OverlayView WindowOverlay::Now(std::uint64_t& nowNs) const {
  nowNs = MonotonicNs();
  return messages_.View(nowNs);
}

const std::vector<capture::RowRun>& WindowOverlay::DrawOver(
    const overlay::Canvas& picture, capture::FrameScaler& scaler,
    const std::vector<capture::RowRun>& runs) {
  std::uint64_t now = 0;
  const overlay::OverlayView view = Now(now);
  dirty_ = false;
  nextChangeNs_ = messages_.NextChangeNs(now);
  // The rows drawn on last time were drawn afresh by the scaler (they were
  // invalidated): the picture is clean everywhere.
  drawn_ = overlay::DrawOverlay(view, overlay::PlayerHelp(), picture);
  // Has the scaler draw these rows afresh next time; otherwise old messages would stay on a
  // picture that did not change.
  for (const overlay::Rect& r : drawn_) scaler.InvalidateRows(r.y, r.y + r.h);
  MergeRows(runs, drawn_, runs_);
  return runs_;
}

void WindowOverlay::Render(SDL_Renderer* renderer, const SDL_Rect& picture) {
  std::uint64_t now = 0;
  const overlay::OverlayView view = Now(now);
  // Once something has been shown, an empty view must still pass below one time, so that the layer
  // is cleared and layerShown_ falls.
  if (view.Empty() && !layerShown_) {
    // Nothing to show, nothing shown: no layer is made at all.
    dirty_ = false;
    nextChangeNs_ = messages_.NextChangeNs(now);
    return;
  }
  // Compared before Draw is given the new size, while the layer still has the old one.
  const bool resized = picture.w != layer_.width() || picture.h != layer_.height();
  if (dirty_ || resized || now >= nextChangeNs_ || texture_ == nullptr) {
    dirty_ = false;
    nextChangeNs_ = messages_.NextChangeNs(now);
    const std::vector<overlay::Rect> changed =
        layer_.Draw(view, overlay::PlayerHelp(), picture.w, picture.h);
    layerShown_ = !view.Empty();
    if (texture_ == nullptr || resized) {
      if (texture_ != nullptr) SDL_DestroyTexture(texture_);
      texture_ = nullptr;
      // Leaves texture_ null, which makes the next call that has something to show try again.
      if (picture.w <= 0 || picture.h <= 0) return;
      texture_ = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                   picture.w, picture.h);
      if (texture_ == nullptr) return;
      SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
      // A new texture has no contents yet, so the whole layer is uploaded, not just the changed
      // rectangles.
      SDL_UpdateTexture(texture_, nullptr, layer_.pixels(), static_cast<int>(layer_.pitchBytes()));
    } else {
      for (const overlay::Rect& r : changed) {
        if (r.w <= 0 || r.h <= 0) continue;
        const SDL_Rect area{r.x, r.y, r.w, r.h};
        // First pixel of the rectangle within the whole layer: at x 10, y 2 in a layer 960 wide,
        // it is pixel 1930. The layer's pitch then steps from row to row.
        const std::uint32_t* at =
            layer_.pixels() +
            static_cast<std::size_t>(r.y) * static_cast<std::size_t>(layer_.width()) +
            static_cast<std::size_t>(r.x);
        SDL_UpdateTexture(texture_, &area, at, static_cast<int>(layer_.pitchBytes()));
      }
    }
  }
  if (layerShown_ && texture_ != nullptr) SDL_RenderCopy(renderer, texture_, nullptr, &picture);
}

void WindowOverlay::Forget() {
  // The layer's own pixels stay, and a null texture makes Render upload them whole to the next
  // renderer.
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

}  // namespace host
