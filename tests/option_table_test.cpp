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
