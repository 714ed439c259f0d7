// The on-screen messages of the window: notes for the outputs' events
// (screenshot saved, recording started and stopped, frames dropped, failures),
// the pause sign, the recording indicator and the help (F1), drawn over the
// picture the window shows and never into anything the PC shows (graphics
// memory, captures, screenshots, recordings).
//
// On the software path it draws over the picture in the window surface, right
// after the scaler, and has the scaler draw those rows afresh next time, so
// that only the rows it covers or covered cost anything. On the accelerated
// path it keeps a layer of its own in a texture, laid over the picture.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "frontend/capture/capture_events.h"
#include "frontend/capture/frame_scaler.h"
#include "frontend/overlay/canvas.h"
#include "frontend/overlay/messages.h"
#include "frontend/overlay/overlay_layer.h"
#include "frontend/player/player.h"

namespace host {

class WindowOverlay {
 public:
  WindowOverlay() = default;
  WindowOverlay(const WindowOverlay&) = delete;
  WindowOverlay& operator=(const WindowOverlay&) = delete;

  // An event of the outputs, as a note (and the recording indicator).
  void Take(const capture::CaptureEvent& event);
  // The player as it stands: the pause sign, its notes ("Paused", "Speed
  // 1/2x", "Restart"), each once, and the fast-forward's progress.
  void Follow(const player::PlayerState& player);
  void ToggleHelp();
  // What is shown differs from what should be: the window presents again.
  bool Stale() const;

  // The software path: draws over `picture` (the picture's rectangle in the
  // window's pixels), which the scaler has just drawn into, leaving `runs` of
  // rows changed. Returns those runs together with the rows drawn on now.
  const std::vector<capture::RowRun>& DrawOver(const overlay::Canvas& picture,
                                               capture::FrameScaler& scaler,
                                               const std::vector<capture::RowRun>& runs);
  // The accelerated path: lays the messages over `picture` of the renderer's
  // output, before the renderer presents.
  void Render(SDL_Renderer* renderer, const SDL_Rect& picture);
  // The renderer is going: its texture with it (before the renderer).
  void Forget();

 private:
  overlay::OverlayView Now(std::uint64_t& nowNs) const;

  overlay::Messages messages_;
  std::uint64_t playerNote_ = 0;      // the serial of the player's note posted last
  bool dirty_ = true;                 // changed by a call since last drawn
  std::uint64_t nextChangeNs_ = 0;    // when the view changes of itself
  std::vector<overlay::Rect> drawn_;  // software path: where it drew last
  std::vector<capture::RowRun> runs_;
  overlay::OverlayLayer layer_;
  SDL_Texture* texture_ = nullptr;
  bool layerShown_ = false;
};

}  // namespace host
