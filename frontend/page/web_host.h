// The browser front end. The page owns a canvas, a text panel and the keyboard
// listeners; this host drives them. The program's blocking frame loop keeps its
// shape: waits for the retrace sleep in the browser's event loop (through
// Asyncify), and the virtual 70.086 Hz clock is tied to performance.now().
// Like the native front ends it counts frames with the core's counter and is
// composed of parts (here the frame digests of the test hook).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "frontend/core/frame_counter.h"
#include "frontend/core/pacer.h"
#include "frontend/core/part.h"
#include "frontend/keys/tap_hold.h"
#include "frontend/page/frame_digests.h"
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
  // (again, for a typematic repeat) or up. False when the PC has no such key.
  bool Key(std::string_view domCode, bool down);

  std::uint64_t frame() const { return frames_.frames(); }
  // The digest of graphics memory as it stands.
  std::uint32_t Digest() const;
  // The digest as frame `frame` left it, or -1 (see FrameDigests).
  std::int64_t DigestOfFrame(std::uint64_t frame) const { return digests_.Of(frame); }

 private:
  // Carries out what a part asked; true when it holds the PC.
  bool Follow(const Request& request);
  void Say(const std::string& message);

  FrameCounter frames_;
  FrameDigests digests_;
  std::vector<Part*> parts_;
  pc::KeyboardInput* keyboard_ = nullptr;
  const pc::Screen* screen_ = nullptr;
  std::array<std::uint8_t, pc::kScreenBytes * 4> rgba_{};
  Pacer pacer_;                    // the virtual clock on performance.now()
  std::uint64_t lastYieldNs_ = 0;  // when the browser last had the thread
  TapHoldBack taps_;
};

}  // namespace host
