// The window front end: shows the emulated VGA in a desktop window in real
// time, at the VGA's 70.086 Hz, and takes the keyboard for the PC. It lives in
// the module vorlund-window.so (the only code that uses SDL), which the
// executable loads when no --headless is given, and shows the real-time host
// only its table (frontend/player/front_end_module.h).
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/player/front_end_module.h"
#include "frontend/window/crt_texture.h"
#include "frontend/window/gl_choice.h"
#include "frontend/window/window_overlay.h"
#include "frontend/window/window_settings.h"
#include "frontend/window/window_text_screen.h"
#include "pc/video.h"

namespace host {

class WindowHost : public player::FrontEndModule {
 public:
  // The run's standard parts join the host before it runs (app/); `outputs`
  // among them, for the screenshot and recording keys.
  WindowHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls);
  ~WindowHost() override;

  WindowHost(const WindowHost&) = delete;
  WindowHost& operator=(const WindowHost&) = delete;

  // A display and a window, before the parts prepare.
  Status Prepare() override;
  bool NoDisplay() const override { return noDisplay_; }
  Result<Request> Finish(int exitCode) override;

  void ModeSet(const pc::Screen& screen) override;
  // The program has ended: its text screen shows a while (not with --no-linger).
  void PowerOff() override;
  // The outputs' notes show on the picture.
  void Take(const VorlundCaptureEvent& event) override;

  // The X connection broke, or the window was destroyed: one line, then end the run.
  [[noreturn]] void DisplayLost(const char* reason);

 private:
  // A failure (exit 4) names SDL's reason.
  Status OpenWindow();
  void CloseWindow();
  void FitToDisplay(capture::Size frame);
  void SetFullscreen(bool on);
  void ShowPointer(std::uint64_t now);
  // The real-time host's hooks (realtime_host.h).
  void Sleep(std::uint64_t untilNs) override;
  void WaitHeld(std::uint64_t untilNs) override;
  void Look() override { PumpEvents(); }
  std::uint64_t Pass(std::uint64_t& nowNs) override;
  void LookUnseen() override;
  void PlayerChanged() override { SetTitle(); }
  void HoldBegins() override;
  void WhileHeld() override;
  void HoldEnds() override { SetTitle(); }
  void Retraced(const pc::Screen& screen) override;
  bool Showing() const override { return window_ != nullptr; }
  void ShowPicture(player::FrameChange change) override;
  void ToggleHelp() override { overlay_.ToggleHelp(); }
  void ToggleFullscreen() override;

  void PumpEvents();
  void Handle(const SDL_Event& event);
  void HandleKey(const SDL_KeyboardEvent& key);
  void ClearPicture();
  void Present();
  bool PresentToSurface();
  bool PresentToRenderer();
  void SetTitle();
  // On-screen messages: follows the pause and presents again when they changed.
  void RefreshOverlay();

  const WindowSettings options_;
  capture::FrameScaler scaler_;
  bool noDisplay_ = false;  // Prepare found no display to open
  bool software_ = true;    // own scaler into the window surface; else an SDL renderer
  GlChoice autoChoice_;     // what --renderer auto found
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  capture::Size textureSize_{};
  bool shown_ = false;
  int scale_ = 3;              // --scale, clamped to the display
  bool scaleNoted_ = false;    // the clamp has been reported
  bool framePending_ = false;  // the window manager's borders are not yet known
  bool pointerShown_ = true;   // hidden in fullscreen and after two idle seconds
  std::uint64_t lastMotionNs_ = 0;
  SDL_Rect windowed_{};                   // where the window was before fullscreen
  bool redrawAll_ = true;                 // the window's contents are lost: draw the bars too
  bool newFrame_ = false;                 // --vsync: a frame not yet presented
  std::uint64_t refreshNs_ = 16'666'667;  // --vsync: the display's refresh
  std::uint64_t nextPresentNs_ = 0;
  capture::Size surfaceSize_{};
  const void* surfacePixels_ = nullptr;  // the surface the picture was last drawn into
  capture::Rect picture_{};
  std::vector<std::uint32_t> staging_;  // for a window surface of another pixel format
  std::vector<SDL_Rect> changed_;       // the parts of the window to hand over
  std::string title_;
  // On-screen messages, the text screen at the end, crt on the accelerated path.
  WindowOverlay overlay_;
  WindowTextScreen textScreen_;
  bool textShown_ = false;  // the window shows the text screen
  CrtTexture crt_;
};

}  // namespace host
