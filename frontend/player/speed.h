// The player's speeds, as fractions of real time: the PC's virtual clock runs
// `virtualNs` for every `hostNs` of the host's clock (Pacer::SetRate). The PC
// itself always sees 70.086 Hz refreshes on its virtual clock.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace host::player {

struct Speed {
  std::uint32_t virtualNs;
  std::uint32_t hostNs;
  const char* name;  // as shown: "1/2x"
};

inline constexpr std::array<Speed, 6> kSpeeds{{
    {1, 8, "1/8x"},
    {1, 4, "1/4x"},
    {1, 2, "1/2x"},
    {1, 1, "1x"},
    {2, 1, "2x"},
    {4, 1, "4x"},
}};
inline constexpr std::size_t kRealTime = 3;  // index of 1x

// The index in kSpeeds of the speed `text` names: 0.125, 0.25, 0.5, 1, 2, 4,
// or 1/8, 1/4, 1/2, each also with a trailing "x".
std::optional<std::size_t> SpeedOfName(std::string_view text);
// "0.125, 0.25, 0.5, 1, 2, 4 (or 1/8, 1/4, 1/2)", for messages.
std::string SpeedNames();

}  // namespace host::player
