/*
 * Turns a key name into its set-1 code by walking a constant table until a name matches, and gives
 * an empty optional when none does. It works in namespace host, with a KeyCode type of its own
 * that is distinct from the one in host::keys.
 */
#include "frontend/keys/keynames.h"

#include <array>

namespace host {
namespace {

// One row: the name as it is looked up, in lower case, and the code it stands for.
struct NamedKey {
  std::string_view name;
  KeyCode code;
};

// The size has to equal the number of rows. Too many rows do not compile, but too few would leave
// rows at the end with an empty name and code 0, and an empty name would then find one of them.
constexpr std::array<NamedKey, 69> kKeys = {{
    {"esc", {0x01, false}},    {"1", {0x02, false}},         {"2", {0x03, false}},
    {"3", {0x04, false}},      {"4", {0x05, false}},         {"5", {0x06, false}},
    {"6", {0x07, false}},      {"7", {0x08, false}},         {"8", {0x09, false}},
    {"9", {0x0A, false}},      {"0", {0x0B, false}},         {"minus", {0x0C, false}},
    {"equals", {0x0D, false}}, {"backspace", {0x0E, false}}, {"tab", {0x0F, false}},
    {"q", {0x10, false}},      {"w", {0x11, false}},         {"e", {0x12, false}},
    {"r", {0x13, false}},      {"t", {0x14, false}},         {"y", {0x15, false}},
    {"u", {0x16, false}},      {"i", {0x17, false}},         {"o", {0x18, false}},
    {"p", {0x19, false}},      {"enter", {0x1C, false}},     {"ctrl", {0x1D, false}},
    {"a", {0x1E, false}},      {"s", {0x1F, false}},         {"d", {0x20, false}},
    {"f", {0x21, false}},      {"g", {0x22, false}},         {"h", {0x23, false}},
    {"j", {0x24, false}},      {"k", {0x25, false}},         {"l", {0x26, false}},
    {"shift", {0x2A, false}},  {"z", {0x2C, false}},         {"x", {0x2D, false}},
    {"c", {0x2E, false}},      {"v", {0x2F, false}},         {"b", {0x30, false}},
    {"n", {0x31, false}},      {"m", {0x32, false}},         {"alt", {0x38, false}},
    {"space", {0x39, false}},  {"f1", {0x3B, false}},        {"f2", {0x3C, false}},
    {"f3", {0x3D, false}},     {"f4", {0x3E, false}},        {"f5", {0x3F, false}},
    {"f6", {0x40, false}},     {"f7", {0x41, false}},        {"f8", {0x42, false}},
    {"f9", {0x43, false}},     {"f10", {0x44, false}},       {"f11", {0x57, false}},
    {"f12", {0x58, false}},    {"up", {0x48, true}},         {"down", {0x50, true}},
    {"left", {0x4B, true}},    {"right", {0x4D, true}},      {"home", {0x47, true}},
    {"end", {0x4F, true}},     {"pageup", {0x49, true}},     {"pagedown", {0x51, true}},
    {"insert", {0x52, true}},  {"delete", {0x53, true}},     {"break", {0x46, true}},
}};

}  // namespace

// The names are unique, so the order of the rows does not affect the result. "up" gives 48 with
// the prefix; "UP" and an empty name match no row.
std::optional<KeyCode> KeyByName(std::string_view name) {
  for (const auto& key : kKeys) {
    if (key.name == name) return key.code;
  }
  return std::nullopt;
}

}  // namespace host
