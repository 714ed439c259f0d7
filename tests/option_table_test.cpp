// The one table of options and keys: every option the command line takes has
// a row and every row an option, the rows are whole, and --help shows each of
// them in full.
#include "frontend/app/option_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "frontend/app/options.h"
#include "frontend/terminal/terminal_choice.h"

namespace {

TEST(OptionTable, EveryOptionHasARowAndEveryRowAnOption) {
  std::set<std::string> registered;
  for (const std::string& name : host::RegisteredOptions()) {
    EXPECT_TRUE(registered.insert(name).second) << name << " registered twice";
    EXPECT_NE(host::FindOption(name), nullptr) << name << " has no row in option_table.cpp";
  }
  for (const host::ReferenceRow& row : host::OptionRows()) {
    EXPECT_EQ(registered.count(std::string(row.name)), 1u) << row.name << " is no option";
  }
}

TEST(OptionTable, RowsAreWholeAndInASectionOfTheirRoom) {
  for (const auto& [rows, sections] : {std::pair{host::OptionRows(), host::OptionSections()},
                                       std::pair{host::KeyRows(), host::KeySections()}}) {
    for (const host::ReferenceRow& row : rows) {
      EXPECT_FALSE(row.text.empty()) << row.name;
      EXPECT_EQ(row.help.find('\n'), std::string_view::npos) << row.name;
      EXPECT_FALSE(row.help.ends_with('.')) << row.name << ": help without its full stop";
      EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                              [&](const host::ReferenceSection& s) { return s.room == row.room; }))
          << row.name << " in room " << row.room << ", which has no section";
    }
  }
  for (const host::ReferenceRow& row : host::OptionRows()) {
    EXPECT_FALSE(row.help.empty()) << row.name;
  }
}

TEST(OptionTable, HelpShowsEveryRowInFullAndTheNamesTheRoomsTake) {
  const std::string help = host::HelpText();
  for (const host::ReferenceRow& row : host::OptionRows()) {
    std::string label = row.name == "--help" ? std::string("-h,--help") : std::string(row.name);
    if (!row.value.empty()) {
      label += ' ';
      label += row.value;
    }
    const std::size_t at = help.find("  " + label + " ");
    ASSERT_NE(at, std::string::npos) << label;
    const std::size_t end = help.find('\n', at);
    EXPECT_TRUE(help.substr(at, end - at).ends_with(row.help)) << label;
  }
  for (const host::ReferenceRow& row : host::KeyRows()) {
    if (!row.help.empty()) {
      EXPECT_NE(help.find(std::string(row.help) + "\n"), std::string::npos) << row.name;
    }
  }
  // The lists of names in the table are those the terminal room takes.
  EXPECT_NE(host::FindOption("--terminal-mode")->help.find(host::term::DrawModeNames()),
            std::string_view::npos);
  EXPECT_NE(host::FindOption("--terminal-colors")->help.find(host::term::ColorDepthNames()),
            std::string_view::npos);
}

}  // namespace

namespace {

// Words the command line does not take are refused with one line, whatever
// comes before them (an empty word before an unknown option once made the
// parser loop for ever).
TEST(CommandLine, WordsItDoesNotTakeAreRefused) {
  const std::vector<std::vector<const char*>> cases = {
      {"vorlund", "", "-u"}, {"vorlund", "stray", "", "-x"}, {"vorlund", "--bogus"}};
  for (const std::vector<const char*>& args : cases) {
    host::Options options;
    const auto result = host::ParseOptions(static_cast<int>(args.size()), args.data(), options);
    ASSERT_FALSE(result.ok()) << args.back();
    EXPECT_EQ(result.exitCode(), 2);
    EXPECT_TRUE(result.message().starts_with("The following argument")) << result.message();
  }
}

}  // namespace

namespace {

// What a parse comes to, as far as the program sees it.
std::string Outcome(const std::vector<const char*>& args, host::Registering registering) {
  host::Options options;
  const auto result =
      host::ParseOptions(static_cast<int>(args.size()), args.data(), options, registering);
  if (!result.ok()) return "error " + std::to_string(result.exitCode()) + ": " + result.message();
  std::string outcome = (result.value().run ? "run: " : "print: ") + result.value().output;
  outcome +=
      " headless=" + std::to_string(options.headless) +
      " terminal=" + std::to_string(options.terminal) +
      " summary=" + std::to_string(options.summary) + " quiet=" + std::to_string(options.quiet) +
      " frames=" + (options.frames ? std::to_string(*options.frames) : "-") +
      " memory=" + std::to_string(options.memory) + " capture=" + options.captureDir +
      " record=" + options.recordFile + " keys=" + options.keysText +
      " paused=" + std::to_string(options.paused) + " scale=" + std::to_string(options.scale) +
      " shots=" + std::to_string(options.screenshotAt.size());
  return outcome;
}

// The parser registers only the options the words name; every command line
// comes to what it would with every option registered: options alone, with
// "=value", as values of others, repeated, misspelt, inside other words, and
// help, version and stray words among them.
TEST(CommandLine, RegisteringOnlyTheNamedOptionsParsesAlike) {
  const std::vector<std::vector<const char*>> cases = {
      {"vorlund"},
      {"vorlund", "--headless", "--frames", "1"},
      {"vorlund", "--headless", "--frames=3", "--summary", "--quiet"},
      {"vorlund", "--frames"},
      {"vorlund", "--frames", "0"},
      {"vorlund", "--framez", "3"},
      {"vorlund", "--frames", "2", "--frames", "3"},
      {"vorlund", "--capture", "--summary"},
      {"vorlund", "--capture=--summary"},
      {"vorlund", "--headless=no"},
      {"vorlund", "--headless", "--terminal"},
      {"vorlund", "--keys", "10:--frames", "--frames", "20"},
      {"vorlund", "--screenshot-at", "1", "--screenshot-at", "2", "--frames", "5"},
      {"vorlund", "--record-format", "gif"},
      {"vorlund", "--record", "x.gif", "--record-fps", "10"},
      {"vorlund", "--scale", "3", "--paused", "--speed", "2"},
      {"vorlund", "--memory", "1048577"},
      {"vorlund", "-h"},
      {"vorlund", "--frames", "1", "--help"},
      {"vorlund", "--version", "--bogus"},
      {"vorlund", "-hx"},
      {"vorlund", "-h-frames", "4"},  // CLI11 reads "--frames" in it, after the short flag
      {"vorlund", "---frames", "3"},
      {"vorlund", "--", "--frames", "3"},
      {"vorlund", "stray", "", "-x"},
      {"vorlund", "", "--headless"},
      {"vorlund", "--root", "--window-id", "7"},
      {"vorlund", "--terminal-mode", "sixel", "--terminal-fps", "12"},
  };
  for (const std::vector<const char*>& args : cases) {
    std::string line;
    for (const char* word : args) line += std::string(" ") + word;
    EXPECT_EQ(Outcome(args, host::Registering::kNamedOnly),
              Outcome(args, host::Registering::kEveryOption))
        << line;
  }
}

}  // namespace
