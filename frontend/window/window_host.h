// The window front end: shows the emulated VGA in a desktop window in real
// time, at the VGA's 70.086 Hz, and takes the keyboard for the PC. It lives in
// the module vorlund-window.so (the only code that uses SDL), which the
// executable loads when no --headless is given.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/capture/frame_log.h"
#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/core/composed_host.h"
#include "frontend/core/options.h"
#include "frontend/core/pacer.h"
#include "frontend/core/standard_parts.h"
#include "frontend/keys/window_keys.h"
#include "frontend/player/player.h"
#include "frontend/window/crt_texture.h"
#include "frontend/window/gl_choice.h"
#include "frontend/window/window_overlay.h"
#include "frontend/window/window_text_screen.h"
#include "pc/video.h"

namespace host {

class WindowHost : public ComposedHost {
 public:
  explicit WindowHost(const Options& options);
  ~WindowHost() override;

  // A display and a window, before the parts prepare; the frame log after.
  Request Prepare() override;
  bool NoDisplay() const override { return noDisplay_; }
  Request Open() override;
  void Abandon() override { frameLog_.Discard(); }
  Request Finish(int exitCode) override;

  void Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  void Idle(std::uint64_t deadlineNs) override;
  void Retrace(const pc::Screen& screen) override;
  void ModeSet(const pc::Screen& screen) override;
  // The program has ended: its text screen shows a while (not with --no-linger).
  [[noreturn]] void PowerOff(int exitCode) override;

  // The X connection broke: one line, then end the run.
  [[noreturn]] void DisplayLost();

 private:
  bool OpenWindow();
  void CloseWindow();
  void FitToDisplay(Size frame);
  void SetFullscreen(bool on);
  void ShowPointer(std::uint64_t now);
  void PumpEvents();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void Paused();
  bool Held();
  // The frames before --start-at: no waiting, no picture; events now and then.
  void IdleUnseen(std::uint64_t deadlineNs);
  void ClearPicture();
  // What the monitor shows of `screen`: the picture, or the text screen.
  void ShowFrame(const pc::Screen& screen);
  void Present();
  bool PresentToSurface();
  bool PresentToRenderer();
  void SetTitle();
  // On-screen messages: follows the pause and presents again when they changed.
  void RefreshOverlay();

  const Options& options_;
  StandardParts standard_;
  Player player_;
  Pacer pacer_;
  KeyRouter keys_;
  FrameScaler scaler_;
  bool noDisplay_ = false;  // Prepare found no display to open
  bool software_ = true;    // own scaler into the window surface; else an SDL renderer
  GlChoice autoChoice_;     // what --renderer auto found
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Size textureSize_{};
  bool shown_ = false;
  int scale_ = 3;              // --scale, clamped to the display
  bool scaleNoted_ = false;    // the clamp has been reported
  bool framePending_ = false;  // the window manager's borders are not yet known
  bool pointerShown_ = true;   // hidden in fullscreen and after two idle seconds
  std::uint64_t lastMotionNs_ = 0;
  SDL_Rect windowed_{};                   // where the window was before fullscreen
  bool redrawAll_ = true;                 // the window's contents are lost: draw the bars too
  bool haveFrame_ = false;                // a retrace has been seen in mode 13h
  bool newFrame_ = false;                 // --vsync: a frame not yet presented
  std::uint64_t refreshNs_ = 16'666'667;  // --vsync: the display's refresh
  std::uint64_t nextPresentNs_ = 0;
  Size surfaceSize_{};
  const void* surfacePixels_ = nullptr;  // the surface the picture was last drawn into
  Rect picture_{};
  std::array<std::uint8_t, pc::kScreenBytes> indices_{};
  pc::Palette8 palette_{};
  std::uint64_t pixelsVersion_ = 0;  // of the screen indices_ and palette_ were taken from
  std::uint64_t paletteVersion_ = 0;
  std::vector<std::uint32_t> staging_;  // for a window surface of another pixel format
  std::vector<SDL_Rect> changed_;       // the parts of the window to hand over
  FrameLog frameLog_;
  std::uint64_t nextUnseenPumpNs_ = 0;  // when IdleUnseen next looks at events
  bool fastForwardTitle_ = false;       // the title shows the fast-forward
  std::string title_;
  // On-screen messages, the text screen at the end, crt on the accelerated path.
  WindowOverlay overlay_;
  WindowTextScreen textScreen_;
  bool textShown_ = false;  // the window shows the text screen
  CrtTexture crt_;
};

}  // namespace host
