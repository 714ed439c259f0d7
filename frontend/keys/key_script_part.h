// --keys: types the key script. Frame events follow the presentation of their
// frame (frame 0 is typed ahead, once the PC has booted), those after its Esc
// test come with the next frame's presentation, ahead of its own; "wait"
// events go in one at a time while the program waits for a keystroke with an
// empty ring.
#pragma once

#include <cstddef>
#include <vector>

#include "frontend/base/part.h"
#include "frontend/keys/keyscript.h"

namespace host::keys {

class KeyScriptPart : public Part {
 public:
  explicit KeyScriptPart(const KeyScript& script);

  void Started(pc::KeyboardInput& keyboard, const pc::Screen& screen) override;
  Result<Request> Presented(std::uint64_t frame, const pc::Screen& screen) override;
  // Delivers "wait" events until a keystroke is in the ring or none is left.
  Result<Request> WaitingForKeystroke() override;
  bool ReadsPixels() const override { return false; }

 private:
  void Deliver(const ScriptEvent& event);

  const KeyScript& script_;
  std::vector<const ScriptEvent*> frameEvents_;  // in order of their frames
  pc::KeyboardInput* keyboard_ = nullptr;
  std::size_t nextEvent_ = 0;
  std::size_t nextWaitEvent_ = 0;
};

}  // namespace host::keys
