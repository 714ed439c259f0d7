#include "frontend/keys/key_router.h"

#include "frontend/keys/keymap.h"

namespace host::keys {
namespace {

Shortcut ShortcutOf(const KeyEvent& event) {
  if (event.alt && event.usage == kUsbEnter) return Shortcut::kFullscreen;
  if (event.alt && event.usage == kUsbPause) return Shortcut::kPause;
  if (!event.ctrl && !event.alt && event.usage == kUsbF1) return Shortcut::kHelp;
  if (!event.ctrl || event.alt) return Shortcut::kNone;
  switch (event.usage) {
    case kUsbF2:
      return Shortcut::kRestart;
    case kUsbF5:
      return Shortcut::kScreenshot;
    case kUsbF7:
      return Shortcut::kRecording;
    case kUsbF8:
      return Shortcut::kPause;
    case kUsbF9:
      return Shortcut::kStep;
    case kUsbF11:
      return Shortcut::kSlower;
    case kUsbF12:
      return Shortcut::kFaster;
    default:
      return Shortcut::kNone;
  }
}

}  // namespace

KeyRoute KeyRouter::Route(const KeyEvent& event) {
  KeyRoute route;
  const bool timed = event.timeNs != 0;
  if (timed) {
    if (event.timeNs < lastEventNs_ || event.timeNs - lastEventNs_ > kBurstGapNs) {
      actedInBurst_.reset();
      burstPresses_ = 0;
    }
    lastEventNs_ = event.timeNs;
    if (event.pressed && ++burstPresses_ > kSmallBurst) waiting_.clear();  // a flood
  }
  if (event.usage >= 256) return route;
  if (event.pressed) {
    if (shortcutHeld_.test(event.usage)) return route;  // a shortcut key repeating
    route.shortcut = ShortcutOf(event);
    if (route.shortcut != Shortcut::kNone) {
      shortcutHeld_.set(event.usage);
      const auto bit = static_cast<std::size_t>(route.shortcut);
      if (timed && actedInBurst_.test(bit)) {
        // Acted in this burst already: again once it has ended, if it was no flood.
        if (burstPresses_ <= kSmallBurst) waiting_.push_back(route.shortcut);
        route.shortcut = Shortcut::kNone;
        return route;
      }
      if (timed) actedInBurst_.set(bit);
      // A repeat that becomes a shortcut (Alt pressed while Enter is held)
      // acts once and leaves the key held for the PC until its release.
      return route;
    }
  } else {
    // The release of a shortcut key reaches the PC only if the PC saw its press.
    shortcutHeld_.reset(event.usage);
  }
  const std::optional<KeyCode> code = Set1FromUsbUsage(event.usage);
  if (!code) return route;
  if (event.pressed) {
    heldByPc_.set(event.usage);
  } else {
    // A release of a key pressed before the window had the keyboard is not
    // the PC's business.
    if (!heldByPc_.test(event.usage)) return route;
    heldByPc_.reset(event.usage);
  }
  route.pc = PcKey{*code, event.pressed};
  return route;
}

std::vector<Shortcut> KeyRouter::Due(std::uint64_t nowNs) {
  std::vector<Shortcut> due;
  if (waiting_.empty() || (nowNs >= lastEventNs_ && nowNs - lastEventNs_ <= kBurstGapNs)) {
    return due;
  }
  due.swap(waiting_);
  return due;
}

std::vector<PcKey> KeyRouter::ReleaseAll() {
  std::vector<PcKey> releases;
  for (std::uint16_t usage = 0; usage < 256; ++usage) {
    if (!heldByPc_.test(usage)) continue;
    if (const std::optional<KeyCode> code = Set1FromUsbUsage(usage)) {
      releases.push_back({*code, false});
    }
  }
  heldByPc_.reset();
  shortcutHeld_.reset();
  return releases;
}

}  // namespace host::keys
