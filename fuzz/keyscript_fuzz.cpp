// The key-script parser with any text: it accepts a script whose every event
// has controller bytes, or refuses it with one line naming the problem.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/keys/keyscript.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const host::Result<host::keys::KeyScript> script = host::keys::ParseKeyScript(text);
  if (script.ok()) {
    for (const host::keys::ScriptEvent& event : script.value().events) {
      FUZZ_CHECK(!event.bytes.empty());
      FUZZ_CHECK(!event.raw || event.bytes.size() == 1);
      FUZZ_CHECK(!(event.atWait && event.frame != 0));
      FUZZ_CHECK(!(event.atWait && event.afterTest));
    }
  } else {
    FUZZ_CHECK(!script.message().empty());
    FUZZ_CHECK(script.message().find('\n') == std::string::npos);
  }
  return 0;
}
