// The terminal room's pure parts: key decoding, where the picture goes, the
// cell stream's cursor and colour economy, and sixel images read back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "frontend/platform/host_clock.h"
#include "frontend/terminal/cell_stream.h"
#include "frontend/terminal/frame_encoder.h"
#include "frontend/terminal/frame_writer.h"
#include "frontend/terminal/key_decoder.h"
#include "frontend/terminal/kitty_encoder.h"
#include "frontend/terminal/sixel_encoder.h"
#include "frontend/terminal/terminal_choice.h"
#include "frontend/terminal/terminal_detect.h"
#include "frontend/terminal/terminal_layout.h"

namespace host::term {
namespace {

// Events as "+E0 +06 -06 -E0" (usage in hex, + press, - release), with
// "^" after a key event that carries Ctrl and "!" for a suspend.
std::string Describe(const TerminalInput& input) {
  std::string text;
  for (const keys::KeyEvent& key : input.keys) {
    char item[16];
    std::snprintf(item, sizeof item, "%s%c%02X%s", text.empty() ? "" : " ", key.pressed ? '+' : '-',
                  key.usage, key.ctrl ? "^" : "");
    text += item;
  }
  if (input.suspend) text += text.empty() ? "!" : " !";
  return text;
}

TEST(KeyDecoder, TerminalBytesBecomeKeyEvents) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* events;
  };
  const std::string kitty = "\x1b[?11u";  // the terminal reports flags 1|2|8
  const Case cases[] = {
      {"letter", "a", "+04 -04"},
      {"capital: Shift around it", "A", "+E1 +04 -04 -E1"},
      {"symbol typed with Shift", "!", "+E1 +1E -1E -E1"},
      {"Enter and Backspace", "\r\x7f", "+28 -28 +2A -2A"},
      {"Ctrl+C is keys, not a signal", "\x03", "+E0^ +06^ -06^ -E0^"},
      {"Ctrl+Z suspends, the PC sees nothing", "\x1a", "!"},
      {"arrow", "\x1b[A", "+52 -52"},
      {"arrow, application mode", "\x1bOD", "+50 -50"},
      {"Ctrl+arrow", "\x1b[1;5C", "+E0^ +4F^ -4F^ -E0^"},
      {"F1 and F5", "\x1bOP\x1b[15~", "+3A -3A +3E -3E"},
      {"Ctrl+F5", "\x1b[15;5~", "+E0^ +3E^ -3E^ -E0^"},
      {"Page Down and Delete", "\x1b[6~\x1b[3~", "+4E -4E +4C -4C"},
      {"Alt+x", "\x1bx", "+E2 +1B -1B -E2"},
      {"player keys: Ctrl+F1, Ctrl+F8, Ctrl+F12, Alt+p", "\x1b[1;5P\x1b[19;5~\x1b[24;5~\x1bp",
       "+E0^ +3A^ -3A^ -E0^ +E0^ +41^ -41^ -E0^ +E0^ +45^ -45^ -E0^ +E2 +13 -13 -E2"},
      {"Esc Esc: the first is a key", "\x1b\x1b[B", "+29 -29 +51 -51"},
      {"Shift+Tab", "\x1b[Z", "+E1 +2B -2B -E1"},
      {"beyond ASCII is no key", "\xc3\xa9", ""},
      {"unknown sequence dropped", "\x1b[200~x", "+1B -1B"},
      {"kitty: real press and release of Ctrl and C",
       kitty + "\x1b[57442;5u\x1b[99;5u\x1b[99;5:3u\x1b[57442;1:3u", "+E0^ +06^ -06^ -E0"},
      {"kitty: Esc press, repeat, release", kitty + "\x1b[27u\x1b[27;1:2u\x1b[27;1:3u",
       "+29 +29 -29"},
      {"kitty: Ctrl+Break", kitty + "\x1b[57442;5u\x1b[57362;5u\x1b[57362;5:3u", "+E0^ +48^ -48^"},
      {"kitty: F5 release in the ~ form", kitty + "\x1b[15;1:3~", "-3E"},
      {"kitty: Ctrl+Z suspends", kitty + "\x1b[57442;5u\x1b[122;5u\x1b[122;5:3u", "+E0^ !"},
      {"kitty without event types: taps", "\x1b[?1u\x1b[27u", "+29 -29"},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    TerminalInput input;
    decoder.Feed(c.bytes, 0, input);
    EXPECT_EQ(Describe(input), c.events) << c.name;
    EXPECT_FALSE(decoder.Deadline()) << c.name;
  }
}

TEST(KeyDecoder, LoneEscWaitsForTheRestOfASequence) {
  KeyDecoder decoder;
  TerminalInput input;
  decoder.Feed("\x1b", 1000, input);
  decoder.Expire(1000 + KeyDecoder::kEscTimeoutNs - 1, input);
  EXPECT_EQ(Describe(input), "");  // may still be a sequence
  ASSERT_TRUE(decoder.Deadline());
  EXPECT_EQ(*decoder.Deadline(), 1000 + KeyDecoder::kEscTimeoutNs);
  decoder.Expire(1000 + KeyDecoder::kEscTimeoutNs, input);
  EXPECT_EQ(Describe(input), "+29 -29");
  EXPECT_FALSE(decoder.Deadline());

  // A sequence split between two reads is one key, and no Esc.
  TerminalInput split;
  decoder.Feed("\x1b[1;5", 0, split);
  decoder.Feed("A", 1, split);
  EXPECT_EQ(Describe(split), "+E0^ +52^ -52^ -E0^");

  // Esc followed in time by a letter is Alt+letter; after the wait, two keys.
  TerminalInput late;
  decoder.Feed("\x1b[", 0, late);
  decoder.Expire(KeyDecoder::kEscTimeoutNs, late);
  EXPECT_EQ(Describe(late), "+29 -29 +2F -2F");
}

TEST(KeyDecoder, RepliesToQueriesAreNoKeys) {
  KeyDecoder decoder;
  TerminalInput input;
  decoder.Feed("\x1b[?62;4;22c", 0, input);
  EXPECT_TRUE(input.deviceAttributes);
  EXPECT_TRUE(input.sixel);
  EXPECT_FALSE(input.kittyFlags);
  TerminalInput kitty;
  decoder.Feed("\x1b[?11u\x1b[?1;2c", 0, kitty);
  EXPECT_EQ(kitty.kittyFlags, 11u);
  EXPECT_FALSE(kitty.sixel);
  EXPECT_EQ(Describe(kitty), "");

  // DECRQM for mode 2026, XTVERSION and two device attributes in one read;
  // a key after them is still a key.
  TerminalInput replies;
  decoder.Feed("\x1b[?2026;2$y\x1bP>|tmux 3.3a\x1b\\\x1b[?1;2c\x1b[?1;2ca", 0, replies);
  EXPECT_EQ(replies.synchronized, true);
  EXPECT_EQ(replies.versions, std::vector<std::string>{"tmux 3.3a"});
  EXPECT_EQ(replies.answers, 2u);
  EXPECT_EQ(Describe(replies), "+04 -04");
  TerminalInput unknown;
  decoder.Feed("\x1b[?2026;0$y", 0, unknown);
  EXPECT_EQ(unknown.synchronized, false);
  // A reply string cut off waits for its end; nothing of it is a key.
  TerminalInput split;
  decoder.Feed("\x1bP>|xterm(3", 0, split);
  decoder.Feed("90)\x1b\\", 1, split);
  EXPECT_EQ(split.versions, std::vector<std::string>{"xterm(390)"});
  EXPECT_EQ(Describe(split), "");
}

TEST(FitFourThree, PictureFillsTheTerminalAtFourThreeCentred) {
  struct Case {
    TerminalSize size;
    bool spareLastRow;
    CellRect rect;
  };
  const Case cases[] = {
      {{120, 40}, false, {6, 0, 107, 40}},
      {{80, 25}, false, {6, 0, 67, 25}},
      {{200, 60}, false, {20, 0, 160, 60}},
      {{80, 60}, false, {0, 15, 80, 30}},           // narrow: bands above and below
      {{120, 40, 10, 20}, false, {6, 0, 107, 40}},  // 1:2 cells, as assumed
      {{120, 40, 9, 18}, true, {8, 0, 104, 39}},    // a pixel image keeps the last row free
      {{100, 50, 8, 8}, false, {16, 0, 67, 50}},    // square cells
      {{0, 40}, false, {}},
      {{1, 1}, false, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitFourThree(c.size, c.spareLastRow), c.rect) << c.size.cols << "x" << c.size.rows;
  }
}

TEST(CellStream, SendsOnlyChangesInTheShortestForm) {
  CellStream stream(ColorDepth::k256);
  CellGrid grid;
  grid.Reset({2, 1, 6, 2});
  for (Cell& cell : grid.cells) cell = {kUpperHalf, 21, 21};  // flat blue
  std::string first;
  stream.Encode(grid, 80, first);
  // Cleared, then one move and one colour for the first row; the second row
  // is a move, and the colour is still set.
  EXPECT_EQ(first, "\x1b[0m\x1b[2J\x1b[2;3H\x1b[48;5;21m      \x1b[3;3H      ");

  std::string none;
  stream.Encode(grid, 80, none);
  EXPECT_EQ(none, "");

  // Two changed cells on a row, two apart: the flat cell between them is
  // rewritten (one byte) rather than skipped with CUF. The lower half is
  // drawn as an upper half with the colours swapped when that saves an SGR.
  grid.At(1, 0) = {kUpperHalf, 196, 21};
  grid.At(3, 0) = {kUpperHalf, 21, 196};
  std::string changed;
  stream.Encode(grid, 80, changed);
  EXPECT_EQ(changed, "\x1b[2;4H\x1b[38;5;196m\xe2\x96\x80 \xe2\x96\x84");

  // Far apart on a row: CUF; on another row: CUP; pens below 16 in short form.
  grid.At(0, 1) = {kUpperHalf, 1, 1};
  grid.At(5, 1) = {kUpperHalf, 9, 1};
  std::string moves;
  stream.Encode(grid, 80, moves);
  EXPECT_EQ(moves, "\x1b[3;3H\x1b[41m \x1b[4C\x1b[91m\xe2\x96\x80");

  // In the terminal's last column the cursor cannot be known: a CUP follows.
  CellStream edge(ColorDepth::kTrue);
  CellGrid wide;
  wide.Reset({0, 0, 2, 2});
  for (Cell& cell : wide.cells) cell = {kUpperHalf, 0x102030, 0x102030};
  std::string full;
  edge.Encode(wide, 2, full);
  EXPECT_EQ(full, "\x1b[0m\x1b[2J\x1b[H\x1b[48;2;16;32;48m  \x1b[2H  ");
}

// Reads back what SixelEncoder writes: the register of every pixel (-1 where
// none was set) and the colours the registers were given.
struct SixelImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<int> pixels;
  std::array<std::array<std::uint32_t, 3>, 256> registers{};
  std::array<bool, 256> defined{};
};

SixelImage DecodeSixel(const std::string& data) {
  SixelImage image;
  std::size_t pos = data.find('q');
  EXPECT_EQ(data.substr(0, pos + 1), "\x1bP0;1;0q");
  EXPECT_TRUE(data.ends_with("\x1b\\"));
  const std::size_t end = data.size() - 2;
  ++pos;
  const auto number = [&] {
    std::uint32_t n = 0;
    while (pos < end && data[pos] >= '0' && data[pos] <= '9') n = n * 10u + (data[pos++] - '0');
    return n;
  };
  std::uint32_t x = 0;
  std::uint32_t band = 0;
  int color = 0;
  while (pos < end) {
    const char c = data[pos++];
    if (c == '"') {
      number(), ++pos, number(), ++pos;  // aspect 1:1
      image.width = number();
      ++pos;
      image.height = number();
      image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, -1);
    } else if (c == '#') {
      color = static_cast<int>(number());
      if (pos < end && data[pos] == ';') {
        ++pos;
        EXPECT_EQ(number(), 2u);  // RGB
        for (std::uint32_t& part : image.registers[color]) ++pos, part = number();
        image.defined[color] = true;
      }
    } else if (c == '$') {
      x = 0;
    } else if (c == '-') {
      x = 0;
      ++band;
    } else {
      std::uint32_t count = 1;
      char sixel = c;
      if (c == '!') {
        count = number();
        sixel = data[pos++];
      }
      EXPECT_TRUE(sixel >= '?' && sixel <= '~') << "at " << pos;
      const auto bits = static_cast<std::uint32_t>(sixel - '?');
      for (std::uint32_t i = 0; i < count; ++i, ++x) {
        for (std::uint32_t k = 0; k < 6; ++k) {
          const std::uint32_t y = band * 6u + k;
          if ((bits >> k & 1u) == 0) continue;
          EXPECT_TRUE(x < image.width && y < image.height) << x << "," << y;
          if (x >= image.width || y >= image.height) continue;
          int& pixel = image.pixels[static_cast<std::size_t>(y) * image.width + x];
          EXPECT_EQ(pixel, -1) << "set twice at " << x << "," << y;
          pixel = color;
        }
      }
    }
  }
  return image;
}

TEST(SixelEncoder, ImageIsTheFrameScaledInItsOwnColours) {
  std::vector<std::uint8_t> frame(pc::kScreenBytes);
  for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
    for (std::uint32_t x = 0; x < pc::kScreenWidth; ++x) {
      frame[y * pc::kScreenWidth + x] = static_cast<std::uint8_t>((x / 3 + y * 7) % 40 + 100);
    }
  }
  pc::Palette8 palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i), 0x80};
  }
  // Wider, narrower and the same as the source; heights not a multiple of six.
  const std::array<std::array<std::uint32_t, 2>, 4> sizes{
      {{703, 527}, {160, 121}, {320, 200}, {1, 1}}};
  SixelEncoder encoder;
  for (const auto& [w, h] : sizes) {
    std::string data;
    encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, w, h, data);
    const SixelImage image = DecodeSixel(data);
    ASSERT_EQ(image.width, w);
    ASSERT_EQ(image.height, h);
    std::size_t wrong = 0;
    for (std::uint32_t y = 0; y < h; ++y) {
      for (std::uint32_t x = 0; x < w; ++x) {
        const int want =
            frame[(y * pc::kScreenHeight / h) * pc::kScreenWidth + x * pc::kScreenWidth / w];
        wrong += image.pixels[static_cast<std::size_t>(y) * w + x] != want;
      }
    }
    EXPECT_EQ(wrong, 0u) << w << "x" << h;
    // Exactly the colours the frame uses are defined, in percent.
    for (std::size_t i = 0; i < 256; ++i) {
      EXPECT_EQ(image.defined[i], i >= 100 && i < 140) << i;
      if (!image.defined[i]) continue;
      EXPECT_EQ(image.registers[i],
                (std::array<std::uint32_t, 3>{SixelPercent(palette[i][0]),
                                              SixelPercent(palette[i][1]), 50}));
    }
  }
  EXPECT_EQ(SixelPercent(0), 0u);
  EXPECT_EQ(SixelPercent(255), 100u);

  // A flat picture is a run per band: a few bytes a band.
  std::vector<std::uint8_t> flat(pc::kScreenBytes, 7);
  std::string data;
  encoder.Encode(Pixels(flat.data(), pc::kScreenBytes), palette, 703, 527, data);
  EXPECT_LT(data.size(), 88u * 12u);
  EXPECT_NE(data.find("#7!703~-"), std::string::npos);
}

// Sixel images at their cells' rows, drawn over one another as a terminal
// does: each pixel the colour (percent) of its register.
struct SixelScreen {
  std::uint32_t width = 0;
  std::vector<std::vector<std::array<std::uint32_t, 3>>> rows;  // width pixels a row

  void Draw(const std::string& bytes, std::uint32_t firstRow, std::uint32_t cellHeight) {
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
      unsigned row = 0;
      unsigned col = 0;
      int length = 0;
      // A cursor move right before an image (text has its colours between).
      if (std::sscanf(bytes.c_str() + at, "\x1b[%u;%uH%n", &row, &col, &length) != 2) continue;
      const std::size_t begin = at + static_cast<std::size_t>(length);
      if (bytes.compare(begin, 2, "\x1bP") != 0) continue;
      const std::size_t end = bytes.find("\x1b\\", begin);
      const SixelImage image = DecodeSixel(bytes.substr(begin, end + 2 - begin));
      width = image.width;
      const std::uint32_t top = (row - 1u - firstRow) * cellHeight;
      if (rows.size() < top + image.height) rows.resize(top + image.height);
      for (std::uint32_t y = 0; y < image.height; ++y) {
        rows[top + y].resize(width);
        for (std::uint32_t x = 0; x < width; ++x) {
          const int pen = image.pixels[static_cast<std::size_t>(y) * width + x];
          rows[top + y][x] = image.registers[static_cast<std::size_t>(pen)];
        }
      }
      at = end;
    }
  }
};

TEST(FrameEncoder, SixelSendsTheStripsThatChangedAtAWholeScale) {
  std::vector<std::uint8_t> frame(pc::kScreenBytes);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = static_cast<std::uint8_t>((i % 320u) / 9u + (i / 320u) / 5u);
  }
  pc::Palette8 palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i * 3u), static_cast<std::uint8_t>(i * 7u), 200};
  }
  const TerminalSize size{120, 40, 8, 17};
  FrameEncoder encoder;
  encoder.Configure({DrawMode::kSixel, ColorDepth::kTrue}, size);
  // 107 x 39 cells of 8 x 17: twice 320 x 240 fits, three times does not.
  EXPECT_EQ(encoder.SixelSize().width, 640u);
  EXPECT_EQ(encoder.SixelSize().height, 480u);
  const CellRect place = encoder.SixelPlace();
  std::string first;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, first);
  SixelScreen screen;
  screen.Draw(first, place.row, size.cellHeight);

  // A few rows of the landscape change, and a colour the top rows use.
  for (std::size_t i = 150u * 320u; i < 153u * 320u; ++i) frame[i] = 250;
  frame[5] = 251;
  palette[251] = {1, 2, 3};
  std::string next;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, next);
  screen.Draw(next, place.row, size.cellHeight);
  // Two strips of five.
  EXPECT_LT(next.size() * 2u, first.size()) << "more than the strips that changed";

  // The status line comes and goes (below the image here): blanks where it was.
  encoder.SetText(LayOutText(encoder.place(), {}, "7 fps, link-bound"));
  std::string status;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, status);
  EXPECT_NE(status.find("7 fps, link-bound"), std::string::npos);
  EXPECT_LT(status.size() * 3u, first.size());
  encoder.SetText({});
  std::string gone;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, gone);
  EXPECT_EQ(gone.find("fps"), std::string::npos);
  EXPECT_NE(gone.find("\x1b[0m" + std::string(19, ' ')), std::string::npos);
  EXPECT_LT(gone.size() * 3u, first.size());
  // The help over the image: the strips under it go again when it closes.
  const std::vector<HelpEntry> help{{"F1", "Show or hide this help"}};
  encoder.SetText(LayOutText(encoder.place(), help, ""));
  std::string open;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, open);
  encoder.SetText({});
  std::string closed;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, closed);
  EXPECT_NE(closed.find("\x1bP"), std::string::npos) << "the image's pixels back under the help";
  EXPECT_LT(closed.size() * 2u, first.size());
  screen.Draw(open + closed, place.row, size.cellHeight);
  screen.Draw(status + gone, place.row, size.cellHeight);

  FrameEncoder fresh;
  fresh.Configure({DrawMode::kSixel, ColorDepth::kTrue}, size);
  std::string whole;
  fresh.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, whole);
  SixelScreen want;
  want.Draw(whole, place.row, size.cellHeight);
  ASSERT_EQ(screen.rows.size(), want.rows.size());
  std::size_t wrong = 0;
  for (std::size_t y = 0; y < want.rows.size(); ++y) wrong += screen.rows[y] != want.rows[y];
  EXPECT_EQ(wrong, 0u);
}

std::vector<std::uint8_t> FromBase64(const std::string& text) {
  std::vector<std::uint8_t> out;
  std::uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    const std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::size_t v = digits.find(c);
    if (v == std::string_view::npos) break;  // '='
    bits = (bits << 6) | static_cast<std::uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<std::uint8_t>((bits >> count) & 0xFFu));
    }
  }
  return out;
}

TEST(KittyEncoder, OneImageReplacedInPlaceAndCompressed) {
  std::vector<std::uint8_t> frame(pc::kScreenBytes);
  for (std::size_t i = 0; i < frame.size(); ++i) {
    frame[i] = static_cast<std::uint8_t>((i / 7u + i / 3200u) % 50u);
  }
  pc::Palette8 palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) {
    palette[i] = {static_cast<std::uint8_t>(i * 5u), static_cast<std::uint8_t>(i), 9};
  }
  KittyEncoder encoder;
  std::string out;
  encoder.Encode(Pixels(frame.data(), pc::kScreenBytes), palette, 107, 40, out);
  // APC chunks: the first with the keys, every one but the last with m=1.
  std::vector<std::string> chunks;
  std::string keys;
  std::string data;
  for (std::size_t at = 0; at < out.size();) {
    ASSERT_EQ(out.compare(at, 3, "\x1b_G"), 0) << at;
    const std::size_t end = out.find("\x1b\\", at);
    ASSERT_NE(end, std::string::npos);
    const std::string body = out.substr(at + 3, end - at - 3);
    const std::size_t semicolon = body.find(';');
    chunks.push_back(body.substr(0, semicolon));
    data += body.substr(semicolon + 1);
    ASSERT_LE(body.size() - semicolon - 1, 4096u);
    at = end + 2;
  }
  ASSERT_GE(chunks.size(), 2u);
  EXPECT_EQ(chunks.front(), "a=T,f=24,o=z,s=320,v=200,i=1,p=1,z=-1,C=1,q=2,c=107,r=40,m=1");
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i) EXPECT_EQ(chunks[i], "m=1");
  EXPECT_EQ(chunks.back(), "m=0");
  const std::vector<std::uint8_t> packed = FromBase64(data);
  std::vector<std::uint8_t> rgb(pc::kScreenBytes * 3u);
  uLongf size = rgb.size();
  ASSERT_EQ(uncompress(rgb.data(), &size, packed.data(), packed.size()), Z_OK);
  ASSERT_EQ(size, rgb.size());
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    for (std::size_t c = 0; c < 3; ++c) wrong += rgb[i * 3 + c] != palette[frame[i]][c];
  }
  EXPECT_EQ(wrong, 0u);
  // Compressed well below the raw 192,000 bytes.
  EXPECT_LT(out.size(), 192'000u / 4u);
}

// A writer on one end of a socket pair, the terminal's side the other.
struct WriterPair {
  int fds[2] = {-1, -1};
  WriterPair() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
  }
  ~WriterPair() {
    close(fds[0]);
    close(fds[1]);
  }
  WriterPair(const WriterPair&) = delete;
  WriterPair& operator=(const WriterPair&) = delete;
  std::string Read() const {
    std::string got;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[1], buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }
};

TEST(FrameWriter, OneFrameOnItsWayUntilTheTerminalAnswers) {
  constexpr std::uint64_t kMs = 1'000'000;
  const std::uint64_t t = MonotonicNs();
  {
    WriterPair pair;
    FrameWriter writer(pair.fds[0]);
    writer.Asked(t);
    EXPECT_FALSE(writer.Idle(t + kMs)) << "the first answer is waited for a little";
    writer.Answered(1, t + kMs);
    writer.SetSynchronized(true);
    ASSERT_TRUE(writer.Idle(t + kMs));
    writer.Send("frame", t + kMs);
    EXPECT_EQ(pair.Read(), "\x1b[?2026hframe\x1b[?2026l\x1b[c");
    // Written whole, but not answered: nothing more goes, however long.
    EXPECT_FALSE(writer.Idle(t + 2 * kMs));
    EXPECT_FALSE(writer.Idle(t + 5'000 * kMs));
    writer.Skip(t + 5'000 * kMs);
    EXPECT_TRUE(writer.LinkBound(t + 5'000 * kMs));
    // A clock read before the writer's own last look is no lost answer.
    EXPECT_FALSE(writer.Idle(t));
    writer.Answered(1, t + 5'001 * kMs);
    EXPECT_TRUE(writer.Idle(t + 5'001 * kMs));
    EXPECT_EQ(writer.Status(t + 5'001 * kMs), "0 fps, link-bound") << "none in the last second";
    // An answer lost for good: the writer goes on after a while.
    writer.Send("next", MonotonicNs());
    const std::uint64_t sent = MonotonicNs();
    EXPECT_FALSE(writer.Idle(sent + FrameWriter::kLostNs / 2));
    EXPECT_TRUE(writer.Idle(sent + FrameWriter::kLostNs + kMs));
  }
  {
    // A terminal that never answers: frames go as the socket takes them.
    WriterPair pair;
    FrameWriter writer(pair.fds[0]);
    writer.Asked(t);
    EXPECT_FALSE(writer.Idle(t + 100 * kMs));
    ASSERT_TRUE(writer.Idle(t + FrameWriter::kSilentNs));
    writer.Send("a", t + FrameWriter::kSilentNs);
    EXPECT_TRUE(writer.Idle(t + FrameWriter::kSilentNs));
    EXPECT_EQ(pair.Read(), "a\x1b[c") << "no synchronized update unless the terminal has it";
  }
  {
    // The cap: at most 10 frames a second.
    WriterPair pair;
    FrameWriter writer(pair.fds[0]);
    writer.SetMaxRate(10);
    writer.Asked(t);
    writer.Answered(1, t);
    writer.Send("a", t);
    writer.Answered(1, t + kMs);
    EXPECT_FALSE(writer.Idle(t + 50 * kMs));
    EXPECT_TRUE(writer.Idle(t + 100 * kMs));
  }
}

TEST(TerminalChoice, OptionValuesAndDetection) {
  EXPECT_EQ(ParseDrawMode("sixel"), DrawMode::kSixel);
  EXPECT_EQ(ParseDrawMode("half"), DrawMode::kHalf);
  EXPECT_FALSE(ParseDrawMode("Half"));
  EXPECT_EQ(ParseColorDepth("256"), ColorDepth::k256);
  EXPECT_FALSE(ParseColorDepth("24bit"));
  EXPECT_EQ(DrawModeNames(), "auto, kitty, iterm2, sixel, half, sextant, quadrant, block");
  EXPECT_EQ(ColorDepthNames(), "auto, truecolor, 256, 16");

  DetectedTerminal plain;
  EXPECT_EQ(Resolve(DrawMode::kAuto, ColorDepth::kAuto, plain),
            (TerminalChoice{DrawMode::kHalf, ColorDepth::k16}));
  DetectedTerminal kitty{true, false, true, true, true};
  EXPECT_EQ(Resolve(DrawMode::kAuto, ColorDepth::kAuto, kitty),
            (TerminalChoice{DrawMode::kKitty, ColorDepth::kTrue}));
  // An explicit choice wins over what was detected.
  EXPECT_EQ(Resolve(DrawMode::kQuadrant, ColorDepth::k256, kitty),
            (TerminalChoice{DrawMode::kQuadrant, ColorDepth::k256}));

  // A terminal that answers nothing: half blocks at 256 colours, whatever its
  // name claims, unless the user asks for truecolor.
  const struct {
    std::vector<std::string> environment;
    ColorDepth colors;
    TerminalChoice expected;
  } silent[] = {
      {{"TERM=xterm-256color"}, ColorDepth::kAuto, {DrawMode::kHalf, ColorDepth::k256}},
      {{"TERM=xterm-kitty", "KITTY_WINDOW_ID=1"},
       ColorDepth::kAuto,
       {DrawMode::kHalf, ColorDepth::k256}},
      {{"TERM=linux"}, ColorDepth::kAuto, {DrawMode::kHalf, ColorDepth::k256}},
      {{"TERM=xterm", "COLORTERM=truecolor"},
       ColorDepth::kAuto,
       {DrawMode::kHalf, ColorDepth::kTrue}},
      {{"COLORTERM=24bit"}, ColorDepth::kAuto, {DrawMode::kHalf, ColorDepth::kTrue}},
      {{"TERM=xterm-direct"}, ColorDepth::kAuto, {DrawMode::kHalf, ColorDepth::kTrue}},
      {{"TERM=xterm", "COLORTERM=truecolor"}, ColorDepth::k16, {DrawMode::kHalf, ColorDepth::k16}},
  };
  for (const auto& c : silent) {
    std::vector<char*> environment;
    for (const std::string& entry : c.environment) {
      environment.push_back(const_cast<char*>(entry.c_str()));
    }
    environment.push_back(nullptr);
    EXPECT_EQ(Resolve(DrawMode::kAuto, c.colors, SilentTerminal(environment.data())), c.expected)
        << c.environment.front();
  }
}

}  // namespace
}  // namespace host::term
