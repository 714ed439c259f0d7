// The screensaver front end: draws the flight into an X window it does not
// own (XScreenSaver's window, the root window, a settings dialog's preview),
// at that window's size and following it, through plain Xlib and MIT-SHM. It
// opens no window, grabs nothing, and listens only to the window's size,
// exposure and end. It lives in the module vorlund-saver.so, which the
// executable loads for --root and --window-id, and shows the real-time host
// only its table (frontend/player/front_end_module.h).
//
// A hack's normal ends (SIGTERM, SIGINT, SIGHUP, the window destroyed) end
// the run with 0 and nothing written. Errors from using a window of another
// client (selecting input on the root) are expected and ignored.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
// Xlib names its own status type with a macro (int); here Status is the
// program's result type, and Xlib's calls are compared with 0.
#undef Status

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/capture/frame_scaler.h"
#include "frontend/capture/view_geometry.h"
#include "frontend/overlay/rate_label.h"
#include "frontend/player/front_end_module.h"

namespace host {

class SaverHost : public player::FrontEndModule {
 public:
  SaverHost(const VorlundFrontEndSettings& settings, const VorlundHostCalls& calls);
  ~SaverHost() override;

  SaverHost(const SaverHost&) = delete;
  SaverHost& operator=(const SaverHost&) = delete;

  // The display, the window and what draws into it, before the parts prepare.
  Status Prepare() override;
  // A signal's end is a hack's normal end: exit 0.
  Result<Request> Finish(int exitCode) override;
  void ModeSet(const pc::Screen& screen) override;

 private:
  void Sleep(std::uint64_t untilNs) override { Wait(untilNs); }
  void WaitHeld(std::uint64_t untilNs) override { Wait(untilNs); }
  void Look() override { Events(); }
  void LookUnseen() override { Events(); }
  void ShowPicture(player::FrameChange change) override;

  // The window's events until `untilNs`, or less when one came.
  void Wait(std::uint64_t untilNs);
  void Events();
  // The window is gone: the run ends quietly.
  void EndIfGone();
  // The image the picture is drawn in, of the picture's size.
  bool MakeImage(capture::Size size);
  void FreeImage();
  void Present();
  // --show-fps: the rate over the picture's top left corner; the rows it covers.
  capture::RowRun DrawRate(std::uint32_t* pixels, std::size_t pitch);

  const capture::Aspect aspect_;
  const capture::Filter filter_;
  const bool showFps_;
  const bool root_;
  const std::uint64_t windowId_;
  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  Visual* visual_ = nullptr;
  int depth_ = 0;
  capture::Size windowSize_{};
  capture::Rect picture_{};
  bool redrawAll_ = true;  // the window's contents are lost: the bars too
  bool graphics_ = false;  // the PC shows graphics
  bool shm_ = false;       // MIT-SHM can be had
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool attached_ = false;
  capture::FrameScaler scaler_;
  // --show-fps: presentations counted over the last second.
  overlay::RateLabel rate_;
};

}  // namespace host
