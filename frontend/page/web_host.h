// The browser front end. The page owns a canvas, a text panel and the keyboard
// listeners; this host drives them. The program's blocking frame loop keeps its
// shape: waits for the retrace sleep in the browser's event loop (through
// Asyncify), and the virtual 70.086 Hz clock is tied to performance.now().
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "frontend/core/pacer.h"
#include "frontend/keys/tap_hold.h"
#include "frontend/page/page_player.h"
#include "pc/dac.h"
#include "pc/host.h"
#include "pc/video.h"

namespace host {

class WebHost : public pc::Host {
 public:
  void Idle(std::uint64_t deadlineNs) override;
  void Retrace() override;
  void VideoBlockWritten() override;
  void ModeSet(std::uint8_t mode) override;
  void WaitForKeystroke() override;
  int WriteStandardOutput(const std::uint8_t* data, std::size_t size) override;
  void WriteStandardError(const std::uint8_t* data, std::size_t size) override;
  [[noreturn]] void PowerOff(int exitCode) override;

  // A key of the browser's keyboard, by its KeyboardEvent.code name, goes down
  // (again, for a typematic repeat) or up. False when the PC has no such key.
  bool Key(std::string_view domCode, bool down);

  std::uint64_t frame() const { return frame_; }
  PagePlayer& player() { return player_; }
  // Keep a digest of every frame for the page's test hook (off by default:
  // it costs a pass over graphics memory per frame).
  void KeepDigests(bool on) { keepDigests_ = on; }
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
  // The digest of graphics memory as frame `frame` left it, or -1 when that
  // frame has not been presented yet or is too long ago to be kept.
  std::int64_t DigestOfFrame(std::uint64_t frame) const;

  // Frame digests kept for the page's test hook: about a minute of frames.
  static constexpr std::size_t kKeptDigests = 4096;

 private:
  void Wait(std::uint64_t deadlineNs);
  void TakeSnapshot();
  void Present();

  std::uint64_t frame_ = 0;
  std::array<std::uint32_t, kKeptDigests> digests_{};
  bool keepDigests_ = false;
  bool reportFrames_ = false;
  bool stopped_ = false;
  // The last frame written and the one on screen; a frame written goes into
  // the slot not on screen, and the retrace after it puts it there.
  std::array<Snapshot, 2> snapshots_{};
  std::size_t onScreen_ = 0;
  bool written_ = false;
  // What the page was last handed to draw: an unchanged picture is not sent.
  std::array<std::uint8_t, pc::kScreenBytes> shownPixels_{};
  pc::Palette8 shownPalette_{};
  bool shownValid_ = false;
  PagePlayer player_;
  Pacer pacer_;                    // the virtual clock on performance.now()
  std::uint64_t lastYieldNs_ = 0;  // when the browser last had the thread
  TapHoldBack taps_;
};

}  // namespace host
