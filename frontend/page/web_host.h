// The browser front end. The page owns a canvas, a text panel and the keyboard
// listeners; this host drives them. It is the real-time host every front end
// is (frontend/player/realtime_host.h: the pacer, the player, the held wait,
// the picture of the last retrace), built without exceptions, and composed of
// parts: the player and, when the page asks, the frame digests of the test
// hook. The program's blocking frame loop keeps its shape: a wait for the
// retrace awaits the page's next animation frame (through Asyncify), so that
// each animation frame runs the refreshes of the virtual 70.086 Hz clock due
// by then (tied to performance.now()) and the page draws the last of them: no
// timer runs beside the animation frames. It reads only the screen the PC
// hands it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontend/page/frame_digests.h"
#include "frontend/player/realtime_host.h"
#include "pc/dac.h"
#include "pc/video.h"

namespace host {

class WebHost : public player::RealTimeHost {
 public:
  WebHost();

  void VideoBlockWritten(const pc::Screen& screen) override;
  void ModeSet(const pc::Screen& screen) override;

  // A key of the browser's keyboard, by its KeyboardEvent.code name, goes down
  // (again, for a typematic repeat) or up; the player keeps it while the PC
  // is paused. False when the PC has no such key.
  bool Key(std::string_view domCode, bool down);

  // Keep a digest of every frame for the page's test hook (off by default:
  // it costs a pass over graphics memory per frame). Asked before the PC boots.
  void KeepDigests(bool on);
  // Hand every presented frame to the page as it is written (for a clip).
  void ReportFrames(bool on) { reportFrames_ = on; }
  // The program stops for good at its next wait: the page has replaced it.
  void Stop() { stopped_ = true; }

  // A presented frame as the capture outputs take it: graphics memory and the
  // DAC right after the frame's screen copy. The page reads it in place.
  struct Snapshot {
    std::uint32_t frame = 0;
    std::array<std::uint8_t, pc::kScreenBytes> pixels{};
    pc::Palette8 palette{};
  };
  // The frame the picture on screen shows, or frame 0 before the first.
  const Snapshot& OnScreen() const { return snapshots_[onScreen_]; }

  // The digest of graphics memory as it stands.
  std::uint32_t Digest() const;
  // The digest as frame `frame` left it, or -1 (see FrameDigests; always -1
  // unless kept).
  std::int64_t DigestOfFrame(std::uint64_t frame) const {
    return keepDigests_ ? digests_.Of(frame) : -1;
  }

 private:
  // The real-time host's hooks (realtime_host.h). Every wait gives the
  // browser the thread; the paced one at least every kMaxBusyNs.
  void Sleep(std::uint64_t untilNs) override;
  void WaitHeld(std::uint64_t untilNs) override;
  void Look() override;
  void LookUnseen() override;
  void Retraced(const pc::Screen& screen) override;
  void ShowPicture(player::FrameChange change) override;
  [[noreturn]] void Concluded(int exitCode) override;

  // The browser gave the thread back; a stop meanwhile keeps it for good.
  void Resumed();
  void TakeSnapshot(std::uint64_t frame, const pc::Screen& screen);
  void PresentText(const pc::Screen& screen);

  FrameDigests digests_;
  bool keepDigests_ = false;
  bool reportFrames_ = false;
  bool stopped_ = false;
  // The last frame written and the one on screen; a frame written goes into
  // the slot not on screen, and the retrace after it puts it there.
  std::array<Snapshot, 2> snapshots_{};
  std::size_t onScreen_ = 0;
  bool written_ = false;
  std::uint64_t shownTextVersion_ = 0;  // of the text page last handed to the page
  bool textValid_ = false;
  std::uint64_t lastYieldNs_ = 0;  // when the browser last had the thread
  std::uint64_t noteSerial_ = 0;   // the player's last note looked at
};

}  // namespace host
