#include <gtest/gtest.h>

#include "frontend/keys/keyscript.h"

namespace {

using host::KeyScript;
using host::ParseKeyScript;
using Bytes = std::vector<std::uint8_t>;

TEST(KeyScript, EventsBecomeControllerBytes) {
  KeyScript script;
  std::string error;
  ASSERT_TRUE(
      ParseKeyScript("0:a 5:+esc,5:-esc; 7:*up 9:ctrl+break wait:enter 3:#01", script, error))
      << error;
  ASSERT_EQ(script.events.size(), 7u);
  EXPECT_EQ(script.events[0].frame, 0u);
  EXPECT_EQ(script.events[0].bytes, (Bytes{0x1E, 0x9E}));
  EXPECT_EQ(script.events[1].bytes, (Bytes{0x01}));
  EXPECT_EQ(script.events[2].bytes, (Bytes{0x81}));
  EXPECT_EQ(script.events[3].bytes, (Bytes{0xE0, 0x48}));
  EXPECT_EQ(script.events[4].bytes, (Bytes{0x1D, 0xE0, 0x46, 0xE0, 0xC6, 0x9D}));
  EXPECT_TRUE(script.events[5].atWait);
  EXPECT_EQ(script.events[5].bytes, (Bytes{0x1C, 0x9C}));
  EXPECT_EQ(script.events[6].frame, 3u);
  EXPECT_EQ(script.events[6].bytes, (Bytes{0x01}));
}

TEST(KeyScript, MalformedEventsGiveOneLineReasons) {
  for (const char* bad : {"5", "x:esc", ":esc", "5:", "5:nokey", "5:ctrl+", "5:#1", "5:#zz",
                          "-1:esc", "99999999999999999999999:esc", "5:+", "wait"}) {
    KeyScript script;
    std::string error;
    EXPECT_FALSE(ParseKeyScript(bad, script, error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
    EXPECT_EQ(error.find('\n'), std::string::npos) << bad;
  }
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
    const auto usage = host::UsbUsageFromDomCode(c.domCode);
    ASSERT_TRUE(usage) << c.domCode;
    const auto key = host::Set1FromUsbUsage(*usage);
    ASSERT_TRUE(key) << c.domCode;
    EXPECT_EQ(key->make, c.make) << c.domCode;
    EXPECT_EQ(key->extended, c.extended) << c.domCode;
  }
  EXPECT_FALSE(host::UsbUsageFromDomCode("MetaLeft"));
  EXPECT_FALSE(host::UsbUsageFromDomCode(""));
  EXPECT_FALSE(host::Set1FromUsbUsage(0));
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
  for (const host::Key& key : host::Keys()) {
    if (!key.name.empty()) {
      EXPECT_TRUE(names.insert(key.name).second) << key.name;
    }
    EXPECT_TRUE(usages.insert(key.usage).second) << key.domCode;
    EXPECT_TRUE(codes.insert(key.domCode).second) << key.domCode;
    EXPECT_EQ(host::Set1FromUsbUsage(key.usage), key.set1) << key.domCode;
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
  EXPECT_FALSE(host::KeyByName(""));
  EXPECT_EQ(host::KeyByName("break"), (host::KeyCode{0x46, true}));
  EXPECT_EQ(host::KeyByName("ctrl"), (host::KeyCode{0x1D, false}));
}

}  // namespace
