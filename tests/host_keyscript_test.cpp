#include <gtest/gtest.h>

#include "frontend/keys/keymap.h"
#include "frontend/keys/keyscript.h"
#include "frontend/keys/tap_hold.h"
#include "pc/keyboard.h"

namespace {

using host::keys::KeyScript;
using host::keys::ParseKeyScript;
using Bytes = std::vector<std::uint8_t>;

// Each event of a script: its frame, whether it comes after that frame's Esc
// test, and its controller bytes.
struct Timed {
  std::uint64_t frame;
  bool afterTest;
  bool atWait;
  Bytes bytes;
  bool operator==(const Timed&) const = default;
};

std::vector<Timed> Parsed(const char* text) {
  const host::Result<KeyScript> script = ParseKeyScript(text);
  EXPECT_TRUE(script.ok()) << text << ": " << (script.ok() ? "" : script.message());
  std::vector<Timed> timed;
  if (!script.ok()) return timed;
  for (const host::keys::ScriptEvent& e : script.value().events) {
    timed.push_back({e.frame, e.afterTest, e.atWait, e.bytes});
  }
  return timed;
}

TEST(KeyScript, EventsBecomeTimedControllerBytes) {
  struct Case {
    const char* text;
    std::vector<Timed> events;
  };
  const Case cases[] = {
      // A tap: down after frame 3's Esc test, up after frame 4's.
      {"3:esc", {{3, true, false, {0x01}}, {4, true, false, {0x81}}}},
      {"0:a", {{0, true, false, {0x1E}}, {1, true, false, {0x9E}}}},
      {"9:ctrl+break",
       {{9, true, false, {0x1D, 0xE0, 0x46}}, {10, true, false, {0xE0, 0xC6, 0x9D}}}},
      // Presses, releases, repeats and raw bytes come exactly before the test.
      {"5:+esc,5:-esc; 7:*up",
       {{5, false, false, {0x01}}, {5, false, false, {0x81}}, {7, false, false, {0xE0, 0x48}}}},
      {"3:#01", {{3, false, false, {0x01}}}},
      // Waiting, the program reads the BIOS ring: a tap is one event.
      {"wait:enter", {{0, false, true, {0x1C, 0x9C}}}},
      // The last frame there is: the release cannot come later.
      {"18446744073709551615:a",
       {{18446744073709551615u, true, false, {0x1E}},
        {18446744073709551615u, true, false, {0x9E}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(Parsed(c.text), c.events) << c.text;
}

TEST(KeyScript, MalformedEventsGiveOneLineReasons) {
  for (const char* bad : {"5", "x:esc", ":esc", "5:", "5:nokey", "5:ctrl+", "5:#1", "5:#zz",
                          "-1:esc", "99999999999999999999999:esc", "5:+", "wait"}) {
    const host::Result<KeyScript> script = ParseKeyScript(bad);
    ASSERT_FALSE(script.ok()) << bad;
    EXPECT_FALSE(script.message().empty()) << bad;
    EXPECT_EQ(script.message().find('\n'), std::string::npos) << bad;
  }
  // An unknown name gets the names there are.
  const host::Result<KeyScript> script = ParseKeyScript("1:a 5:ctrl+foo");
  ASSERT_FALSE(script.ok());
  EXPECT_EQ(script.message(), "key script: unknown key 'foo' in '5:ctrl+foo'; key names: " +
                                  std::string(host::keys::kKeyNames));
}

}  // namespace

#include "frontend/keys/keymap.h"

namespace {

TEST(KeyMap, UsbUsagesAndBrowserCodesReachSet1Codes) {
  struct Case {
    const char* domCode;
    std::uint8_t make;
    bool extended;
  };
  const Case cases[] = {
      {"Escape", 0x01, false}, {"KeyA", 0x1E, false},   {"Digit0", 0x0B, false},
      {"Enter", 0x1C, false},  {"Space", 0x39, false},  {"Backspace", 0x0E, false},
      {"Tab", 0x0F, false},    {"ArrowUp", 0x48, true}, {"ArrowLeft", 0x4B, true},
      {"F1", 0x3B, false},     {"F12", 0x58, false},    {"ControlLeft", 0x1D, false},
      {"Pause", 0x46, true}};
  for (const Case& c : cases) {
    const auto usage = host::keys::UsbUsageFromDomCode(c.domCode);
    ASSERT_TRUE(usage) << c.domCode;
    const auto key = host::keys::Set1FromUsbUsage(*usage);
    ASSERT_TRUE(key) << c.domCode;
    EXPECT_EQ(key->make, c.make) << c.domCode;
    EXPECT_EQ(key->extended, c.extended) << c.domCode;
  }
  EXPECT_FALSE(host::keys::UsbUsageFromDomCode("MetaLeft"));
  EXPECT_FALSE(host::keys::UsbUsageFromDomCode(""));
  EXPECT_FALSE(host::keys::Set1FromUsbUsage(0));
}

}  // namespace

#include <set>

namespace {

// One table serves the key script, the window and the page: no name, usage or
// browser code may be there twice, and every name the key script documents
// is there.
TEST(KeyMap, OneTableWithUniqueNamesUsagesAndCodes) {
  std::set<std::string_view> names;
  std::set<std::uint16_t> usages;
  std::set<std::string_view> codes;
  for (const host::keys::Key& key : host::keys::Keys()) {
    if (!key.name.empty()) {
      EXPECT_TRUE(names.insert(key.name).second) << key.name;
    }
    EXPECT_TRUE(usages.insert(key.usage).second) << key.domCode;
    EXPECT_TRUE(codes.insert(key.domCode).second) << key.domCode;
    EXPECT_EQ(host::keys::Set1FromUsbUsage(key.usage), key.set1) << key.domCode;
  }
  const char* const scriptNames[] = {
      "esc",   "1",      "2",        "3",      "4",         "5",    "6",    "7",     "8",
      "9",     "0",      "minus",    "equals", "backspace", "tab",  "q",    "w",     "e",
      "r",     "t",      "y",        "u",      "i",         "o",    "p",    "enter", "ctrl",
      "a",     "s",      "d",        "f",      "g",         "h",    "j",    "k",     "l",
      "shift", "z",      "x",        "c",      "v",         "b",    "n",    "m",     "alt",
      "space", "f1",     "f2",       "f3",     "f4",        "f5",   "f6",   "f7",    "f8",
      "f9",    "f10",    "f11",      "f12",    "up",        "down", "left", "right", "home",
      "end",   "pageup", "pagedown", "insert", "delete",    "break"};
  for (const char* name : scriptNames) EXPECT_TRUE(names.contains(name)) << name;
  EXPECT_EQ(names.size(), std::size(scriptNames));
  // The list that messages give names them all, ranges spelled out.
  std::set<std::string> expanded;
  std::string_view list = host::keys::kKeyNames;
  while (!list.empty()) {
    const std::size_t comma = list.find(", ");
    const std::string_view item = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 2);
    if (item == "a-z" || item == "0-9") {
      for (char c = item[0]; c <= item[2]; ++c) expanded.insert(std::string(1, c));
    } else if (item == "f1-f12") {
      for (int i = 1; i <= 12; ++i) expanded.insert(std::string(1, 'f').append(std::to_string(i)));
    } else {
      expanded.insert(std::string(item));
    }
  }
  EXPECT_EQ(expanded, (std::set<std::string>(std::begin(scriptNames), std::end(scriptNames))));
  EXPECT_FALSE(host::keys::KeyByName(""));
  EXPECT_EQ(host::keys::KeyByName("break"), (host::keys::KeyCode{0x46, true}));
  EXPECT_EQ(host::keys::KeyByName("ctrl"), (host::keys::KeyCode{0x1D, false}));
}

}  // namespace

// A key let go and another pressed within one wait of the program reach the
// PC in that order: the release waits for the program's look at the port, and
// so does every event after it. A Ctrl tap and then Esc must not become
// Ctrl+Esc, which the BIOS keeps no keystroke for.
TEST(TapHoldBack, EventsAfterAHeldReleaseKeepTheirOrder) {
  pc::Keyboard keyboard;
  pc::KeyboardPort port(keyboard);
  host::keys::TapHoldBack taps;
  const host::keys::KeyCode ctrl = *host::keys::KeyByName("ctrl");
  const host::keys::KeyCode esc = *host::keys::KeyByName("esc");
  constexpr std::uint16_t kUsbCtrl = 0xE0;
  constexpr std::uint16_t kUsbEsc = 0x29;
  taps.Send(port, kUsbCtrl, ctrl, true);
  taps.Send(port, kUsbCtrl, ctrl, false);
  taps.Send(port, kUsbEsc, esc, true);
  taps.Send(port, kUsbEsc, esc, false);
  EXPECT_EQ(port.Latch(), ctrl.make);  // the press shows for the program's look
  EXPECT_TRUE(port.PendingKeystrokes().empty());
  taps.ProgramRan(port);
  EXPECT_EQ(port.Latch(), esc.make);  // Ctrl went up first, then Esc down
  EXPECT_EQ(port.PendingKeystrokes(), std::vector<std::uint16_t>{0x011B});
  taps.ProgramRan(port);
  EXPECT_EQ(port.Latch(), esc.make | pc::kReleaseBit);
}
