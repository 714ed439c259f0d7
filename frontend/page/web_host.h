// The browser front end. The page owns a canvas, a text panel and the keyboard
// listeners; this host drives them. The program's blocking frame loop keeps its
// shape: a wait for the retrace awaits the page's next animation frame
// (through Asyncify), so that each animation frame runs the refreshes of the
// virtual 70.086 Hz clock due by then (tied to performance.now()) and the page
// draws the last of them: no timer runs beside the animation frames.
// Like the native front ends it counts frames with the core's counter and is
// composed of parts: the player every front end shares (pause, step, speed,
// start frame, and the keys typed while paused) and,
// when the page asks, the frame digests of the test hook. It reads only the
// screen the PC hands it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/base/frame_counter.h"
#include "frontend/base/pacer.h"
#include "frontend/base/part.h"
#include "frontend/page/frame_digests.h"
#include "frontend/player/player.h"
#include "pc/dac.h"
#include "pc/host.h"
#include "pc/video.h"

namespace host {

class WebHost : public pc::Host {
 public:
  WebHost();

  void Attached(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  void Idle(std::uint64_t deadlineNs) override;
  void Retrace(const pc::Screen& screen) override;
  void VideoBlockWritten(const pc::Screen& screen) override;
  void ModeSet(const pc::Screen& screen) override;
  // Keys arrive while the PC idles between the BIOS's looks at its ring.
  void WaitingForKeystroke() override;
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override;
  void WriteStandardError(const std::uint8_t* data, std::size_t size) override;
  [[noreturn]] void PowerOff(int exitCode) override;

  // A key of the browser's keyboard, by its KeyboardEvent.code name, goes down
  // (again, for a typematic repeat) or up; the player keeps it while the PC
  // is paused. False when the PC has no such key.
  bool Key(std::string_view domCode, bool down);

  std::uint64_t frame() const { return frames_.frames(); }
  player::Player& player() { return player_; }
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
  // Carries out what a part asked; true when it holds the PC.
  bool Follow(const Request& request);
  void Say(const std::string& message);
  void Wait(std::uint64_t deadlineNs);
  void TakeSnapshot(std::uint64_t frame, const pc::Screen& screen);
  void Present(const pc::Screen& screen);
  void PresentText(const pc::Screen& screen);

  FrameCounter frames_;
  player::Player player_;
  FrameDigests digests_;
  bool keepDigests_ = false;
  std::vector<Part*> parts_;
  const pc::Screen* screen_ = nullptr;
  bool reportFrames_ = false;
  bool stopped_ = false;
  // The last frame written and the one on screen; a frame written goes into
  // the slot not on screen, and the retrace after it puts it there.
  std::array<Snapshot, 2> snapshots_{};
  std::size_t onScreen_ = 0;
  bool written_ = false;
  // What the page was last handed to draw, by the screen's versions: an
  // unchanged picture is neither copied nor sent. The copy stays in place
  // until the next hand-over, for the page to draw at its next animation frame.
  std::array<std::uint8_t, pc::kScreenBytes> shownPixels_{};
  pc::Palette8 shownPalette_{};
  std::uint64_t shownPixelsVersion_ = 0;
  std::uint64_t shownPaletteVersion_ = 0;
  std::uint64_t shownTextVersion_ = 0;
  bool shownValid_ = false;
  bool textValid_ = false;
  Pacer pacer_;                    // the virtual clock on performance.now()
  std::uint64_t lastYieldNs_ = 0;  // when the browser last had the thread
};

}  // namespace host
