// The one table of vorlund's options and keys. Everything that describes them
// to a person comes from it:
// - `vorlund --help` (each option's one-line help and value form, the keys'
//   list);
// - the man page's OPTIONS and KEYS sections (man/vorlund.6);
// - docs/reference/options.md and docs/reference/keys.md.
// The room that owns an option registers it (its name and where its value
// goes) in the room's group of options (base/option_reading.h, OptionGroup);
// its words live here only.
//
// To add an option: register it in its room's AddXOptions and read it in
// ReadXOptions (a rule across rooms goes in app/options.cpp), add a row below
// among its room's rows (the order is that of the man page and the help), and
// run `tools/update-reference BUILD_DIR`, which rewrites the man page's
// sections and the reference pages; commit them with the row. The test
// reference_current fails while a checked-in copy is stale, and a test of the
// options fails for an option without a row or a row without an option.
//
// A row's fields:
// - name: "--scale"; a key: "F1", or two keys that do the same "Alt+Pause,
//   Ctrl+F8";
// - value: the value's form ("N", "FILE"); empty for a flag and a key;
// - help: one line, a whole sentence without the full stop, for --help (a key
//   with no help is not in --help's list);
// - text: the longer text, in the man page's markup (.B, .I, .BR, .IR, \-,
//   \(mu, ...; see man(7)), one sentence a line;
// - room: "run" (the app's own), "keys", "capture", "player", "window",
//   "terminal", "saver"; for a key also "pc" (what the demo itself reads).
// A section gives a room's rows a heading and text before and after them.
#pragma once

#include <span>
#include <string_view>

namespace host {

struct ReferenceRow {
  std::string_view name;
  std::string_view value;
  std::string_view help;
  std::string_view text;
  std::string_view room;
};

struct ReferenceSection {
  std::string_view room;
  std::string_view title;  // the man page's subsection; empty: none
  std::string_view intro;  // before the rows, in man markup; may be empty
  std::string_view outro;  // after them
};

std::span<const ReferenceRow> OptionRows();
std::span<const ReferenceSection> OptionSections();
std::span<const ReferenceRow> KeyRows();
std::span<const ReferenceSection> KeySections();

// The row of option `name` ("--scale"), or null.
const ReferenceRow* FindOption(std::string_view name);

}  // namespace host
