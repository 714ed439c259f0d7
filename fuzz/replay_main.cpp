// Runs a fuzz target over files and folders of inputs, for builds without
// libFuzzer: the committed seed corpora become ordinary tests.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// Defined by the fuzz target linked with this main.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  // The result is ignored: a failed FUZZ_CHECK aborts the process, so the first bad input ends the
  // run.
  LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t count = 0;
  for (int i = 1; i < argc; ++i) {
    std::vector<std::filesystem::path> files;
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
      // Directory order is unspecified; sorting makes runs repeatable. Subfolders are not entered.
      std::sort(files.begin(), files.end());
    } else {
      files.emplace_back(argv[i]);
    }
    for (const auto& file : files) {
      RunFile(file);
      ++count;
    }
  }
  std::printf("%zu inputs ran\n", count);
  // Running nothing counts as failure, so an empty corpus folder cannot pass as a test.
  return count > 0 ? 0 : 1;
}
