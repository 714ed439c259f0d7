#include <gtest/gtest.h>

#include <string_view>

#include "frontend/base/digest.h"

namespace {

std::uint32_t DigestOf(std::string_view text) {
  return host::Fnv1a32(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The published FNV-1a test values; the browser test computes the same digest
// in JavaScript over captured frames, so both must agree with these.
TEST(Digest, Fnv1a32KnownValuesAndHex) {
  const struct {
    std::string_view text;
    const char* hex;
  } cases[] = {{"", "811c9dc5"}, {"a", "e40c292c"}, {"foobar", "bf9cf968"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(host::DigestHex(DigestOf(c.text)).data(), c.hex) << c.text;
  }
  EXPECT_STREQ(host::DigestHex(0x0000000Fu).data(), "0000000f");
}

}  // namespace
