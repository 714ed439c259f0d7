// The option parser with any command line: the input is the arguments,
// separated by NUL bytes. It must never crash or throw; it either runs with
// values in range, or ends with help, the version or one error line and exit 2;
// and it comes to the same with every option registered as with only those
// the words name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/app/options.h"
#include "frontend/platform/exit_codes.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> words(1, "vorlund");
  words.emplace_back();
  for (std::size_t i = 0; i < size && words.size() < 64; ++i) {
    if (data[i] == 0) {
      words.emplace_back();
    } else {
      words.back().push_back(static_cast<char>(data[i]));
    }
  }
  std::vector<const char*> argv;
  argv.reserve(words.size());
  for (const std::string& word : words) argv.push_back(word.c_str());
  host::Options options;
  const host::Result<host::ParsedCommandLine> result =
      host::ParseOptions(static_cast<int>(argv.size()), argv.data(), options);
  // Registering only the options the words name parses alike.
  host::Options everyOption;
  const host::Result<host::ParsedCommandLine> all = host::ParseOptions(
      static_cast<int>(argv.size()), argv.data(), everyOption, host::Registering::kEveryOption);
  FUZZ_CHECK(all.ok() == result.ok());
  if (!result.ok()) {
    FUZZ_CHECK(all.exitCode() == result.exitCode() && all.message() == result.message());
  } else {
    FUZZ_CHECK(all.value().run == result.value().run &&
               all.value().output == result.value().output);
    FUZZ_CHECK(everyOption.frames == options.frames && everyOption.memory == options.memory &&
               everyOption.captureDir == options.captureDir &&
               everyOption.recordFile == options.recordFile &&
               everyOption.keysText == options.keysText);
  }
  if (!result.ok()) {
    // One line, without the prefix the top adds.
    FUZZ_CHECK(result.exitCode() == host::kExitUsage);
    FUZZ_CHECK(!result.message().empty() && result.message().find('\n') == std::string::npos);
  } else if (result.value().run) {
    // Warnings only: whole lines of the program's own.
    const std::string& output = result.value().output;
    FUZZ_CHECK(output.empty() || (output.starts_with("vorlund: ") && output.ends_with('\n')));
    FUZZ_CHECK(!options.frames || *options.frames >= 1);
    FUZZ_CHECK(options.memory <= 1'048'576);
    FUZZ_CHECK(options.keysText.empty() || !options.keys.events.empty());
  } else {
    FUZZ_CHECK(!result.value().output.empty());  // help or version
  }
  return 0;
}
