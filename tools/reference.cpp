// The reference of vorlund's options and keys, from the one table
// (frontend/app/option_table.h): the man page's OPTIONS and KEYS sections and
// docs/reference/options.md and keys.md.
//
//   vorlund_options_reference man-page SOURCE_DIR   the whole man page, sections replaced
//   vorlund_options_reference check SOURCE_DIR      exit 1 naming each stale checked-in copy
//   vorlund_options_reference write SOURCE_DIR      rewrite the checked-in copies
//
// tools/update-reference runs the last.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "frontend/app/option_table.h"

namespace {

using host::ReferenceRow;
using host::ReferenceSection;

constexpr char kGenerated[] =
    "Generated from frontend/app/option_table.cpp by tools/update-reference: edit the table, "
    "not this";

// `text` for roff: each '-' as "\-".
std::string RoffName(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '-') out += '\\';
    out += c;
  }
  return out;
}

// The line that names a row in the man page.
std::string RoffTerm(const ReferenceRow& row) {
  if (row.name == "--help") return ".BR \\-h \", \" \\-\\-help";
  if (row.name.starts_with("--")) {
    if (row.value.empty()) return ".B " + RoffName(row.name);
    return ".BI " + RoffName(row.name) + " \" " + std::string(row.value) + "\"";
  }
  const std::size_t comma = row.name.find(", ");
  if (comma != std::string_view::npos) {
    return ".BR " + std::string(row.name.substr(0, comma)) + " \", \" " +
           std::string(row.name.substr(comma + 2));
  }
  if (row.name.find(' ') != std::string_view::npos) return std::string(row.name);
  return ".B " + std::string(row.name);
}

// A man page section: its sections' headings, texts and rows.
std::string RoffSection(std::string_view heading, std::span<const ReferenceSection> sections,
                        std::span<const ReferenceRow> rows) {
  std::string out = ".SH " + std::string(heading) + "\n.\\\" " + kGenerated + " section.\n";
  bool first = true;
  for (const ReferenceSection& section : sections) {
    if (!section.title.empty()) out += ".SS " + std::string(section.title) + "\n";
    // Text after the rows of the section before starts a paragraph of its own.
    if (!section.intro.empty()) {
      out += (section.title.empty() && !first ? ".PP\n" : "") + std::string(section.intro) + "\n";
    }
    first = false;
    for (const ReferenceRow& row : rows) {
      if (row.room != section.room) continue;
      out += ".TP\n" + RoffTerm(row) + "\n" + std::string(row.text) + "\n";
    }
    if (!section.outro.empty()) out += ".PP\n" + std::string(section.outro) + "\n";
  }
  return out;
}

// The words of a roff macro line's arguments, quotes grouping.
std::vector<std::string> Arguments(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  bool quoted = false;
  bool any = false;
  for (const char c : text) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (c == ' ' && !quoted) {
      if (any) words.push_back(word);
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) words.push_back(word);
  return words;
}

// Roff's escapes and font changes as Markdown.
std::string Inline(std::string_view text) {
  std::string out;
  std::string open;  // the Markdown of the font an \f escape started
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char next = text[++i];
    if (next == '-' || next == 'e') {
      out += next == 'e' ? '\\' : '-';
    } else if (next == '&') {
    } else if (next == '(' && i + 2 < text.size()) {
      const std::string_view glyph = text.substr(i + 1, 2);
      out += glyph == "mu" ? "×" : glyph == "em" ? "—" : glyph == "en" ? "–" : "?";
      i += 2;
    } else if (next == 'f' && i + 1 < text.size()) {
      const char font = text[++i];
      out += open;
      open = font == 'B' ? "**" : font == 'I' ? "*" : "";
      out += open;
    } else {
      out += next;
    }
  }
  return out + open;
}

// One roff line as Markdown: text as it is, a font macro's words in its fonts.
std::string MarkdownLine(std::string_view line) {
  if (!line.starts_with('.')) return Inline(line);
  const std::size_t space = line.find(' ');
  const std::string_view macro =
      line.substr(1, space == std::string_view::npos ? line.size() : space - 1);
  const std::vector<std::string> words =
      Arguments(space == std::string_view::npos ? std::string_view() : line.substr(space + 1));
  auto mark = [](char font) { return font == 'B' ? "**" : font == 'I' ? "*" : ""; };
  std::string out;
  if (macro == "B" || macro == "I") {
    std::string joined;
    for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
    return mark(macro[0]) + Inline(joined) + mark(macro[0]);
  }
  if (macro.size() == 2 && std::string_view("BIR").find(macro[0]) != std::string_view::npos) {
    for (std::size_t k = 0; k < words.size(); ++k) {
      if (words[k].empty()) continue;
      // Punctuation alone stays plain: "*A***:**" would not read as "*A*:".
      const bool punctuation = std::none_of(words[k].begin(), words[k].end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0;
      });
      const char* m = punctuation ? "" : mark(macro[k % 2]);
      out += m + Inline(words[k]) + m;
    }
    return out;
  }
  return "";  // .br and the like
}

// Man markup as Markdown paragraphs: lines joined, .PP and .TP a new paragraph.
std::string Markdown(std::string_view roff) {
  std::string out;
  std::string paragraph;
  std::istringstream lines{std::string(roff)};
  for (std::string line; std::getline(lines, line);) {
    if (line == ".PP" || line == ".TP") {
      if (!paragraph.empty()) out += paragraph + "\n\n";
      paragraph.clear();
      continue;
    }
    const std::string text = MarkdownLine(line);
    if (text.empty()) continue;
    paragraph += (paragraph.empty() ? "" : " ") + text;
  }
  if (!paragraph.empty()) out += paragraph + "\n\n";
  return out;
}

std::string MarkdownTerm(const ReferenceRow& row) {
  std::string term = "`";
  term += row.name == "--help" ? std::string_view("-h, --help") : row.name;
  if (!row.value.empty()) {
    term += ' ';
    term += row.value;
  }
  term += '`';
  return term;
}

// The man page's "see **X** below" as a link: to the section X of this page,
// or to the guide's page where the man page has a section that this page has not.
std::string Linked(std::string out, std::span<const ReferenceSection> sections) {
  std::vector<std::pair<std::string, std::string>> targets = {
      {"KEY SCRIPTS", "[key scripts](../headless.md#key-scripts)"}};
  for (const ReferenceSection& section : sections) {
    if (section.title.empty()) continue;
    std::string anchor;
    for (const char c : section.title) {
      if (std::isalnum(static_cast<unsigned char>(c)) != 0) {
        anchor += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      } else if (c == ' ' || c == '-') {
        anchor += '-';
      }
    }
    std::string link = "[";
    link.append(section.title).append("](#").append(anchor).append(")");
    targets.emplace_back(std::string(section.title), std::move(link));
  }
  for (const auto& [name, link] : targets) {
    std::string from = "**";
    from.append(name).append("** below");
    std::string to = link;
    if (link.find("(#") != std::string::npos) to.append(" below");
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at)) {
      out.replace(at, from.size(), to);
      at += to.size();
    }
  }
  return out;
}

std::string MarkdownPage(std::string_view title, std::span<const ReferenceSection> sections,
                         std::span<const ReferenceRow> rows) {
  std::string out = "# " + std::string(title) + "\n\n<!-- " + kGenerated + " page. -->\n\n";
  for (const ReferenceSection& section : sections) {
    if (!section.title.empty()) out += "## " + std::string(section.title) + "\n\n";
    out += Markdown(section.intro);
    for (const ReferenceRow& row : rows) {
      if (row.room != section.room) continue;
      out += "### " + MarkdownTerm(row) + "\n\n" + Markdown(row.text);
    }
    out += Markdown(section.outro);
  }
  out.pop_back();  // one newline at the end
  return Linked(std::move(out), sections);
}

// `page` with its section `heading` (up to the next .SH) replaced by `section`.
std::string Replace(const std::string& page, const std::string& heading,
                    const std::string& section) {
  const std::string start = "\n.SH " + heading + "\n";
  const std::size_t from = page.find(start);
  if (from == std::string::npos) return page;
  const std::size_t to = page.find("\n.SH ", from + start.size());
  return page.substr(0, from + 1) + section + (to == std::string::npos ? "" : page.substr(to + 1));
}

// `page` with the version in its .TH line's fourth field ("vorlund X.Y.Z")
// made the program's own, so that the header follows the project's version.
std::string WithVersion(const std::string& page) {
  const std::string field = " \"vorlund ";
  const std::size_t th = page.find("\n.TH ");
  if (th == std::string::npos) return page;
  const std::size_t from = page.find(field, th);
  const std::size_t end = page.find('\n', th + 1);
  if (from == std::string::npos || from > end) return page;
  const std::size_t to = page.find('"', from + field.size());
  if (to == std::string::npos || to > end) return page;
  return page.substr(0, from + field.size()) + VORLUND_VERSION + page.substr(to);
}

bool Read(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  text = content.str();
  return true;
}

struct Copy {
  std::string path;  // under the source folder
  std::string text;
};

bool Copies(const std::string& source, std::vector<Copy>& copies) {
  std::string man;
  if (!Read(source + "/man/vorlund.6", man)) {
    std::fprintf(stderr, "vorlund_options_reference: cannot read %s/man/vorlund.6\n",
                 source.c_str());
    return false;
  }
  man = WithVersion(man);
  man = Replace(man, "OPTIONS", RoffSection("OPTIONS", host::OptionSections(), host::OptionRows()));
  man = Replace(man, "KEYS", RoffSection("KEYS", host::KeySections(), host::KeyRows()));
  copies = {{"man/vorlund.6", man},
            {"docs/reference/options.md",
             MarkdownPage("Options", host::OptionSections(), host::OptionRows())},
            {"docs/reference/keys.md", MarkdownPage("Keys", host::KeySections(), host::KeyRows())}};
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: vorlund_options_reference man-page|check|write SOURCE_DIR\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string command = argv[1];
  const std::string source = argv[2];
  std::vector<Copy> copies;
  if (!Copies(source, copies)) return 1;
  if (command == "man-page") {
    std::fwrite(copies[0].text.data(), 1, copies[0].text.size(), stdout);
    return 0;
  }
  int status = 0;
  for (const Copy& copy : copies) {
    const std::string path = source + "/" + copy.path;
    std::string current;
    const bool same = Read(path, current) && current == copy.text;
    if (command == "check") {
      if (!same) {
        std::fprintf(stderr,
                     "%s is not what the table of options and keys makes: run "
                     "tools/update-reference BUILD_DIR and commit it\n",
                     copy.path.c_str());
        status = 1;
      }
    } else if (command == "write") {
      if (same) continue;
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << copy.text;
      if (!out) {
        std::fprintf(stderr, "vorlund_options_reference: cannot write %s\n", path.c_str());
        status = 1;
      } else {
        std::printf("wrote %s\n", copy.path.c_str());
      }
    } else {
      return Usage();
    }
  }
  return status;
}
