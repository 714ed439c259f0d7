/*
 * Checks what is shown over the picture, from the timing of its notes down to single pixels.
 * Messages keeps the notes, pause, progress, recording and help as state, and View turns that
 * state and a time in nanoseconds into an OverlayView. DrawOverlay paints such a view on a Canvas
 * and returns the rectangles it drew in, while RenderTextScreen draws a whole screen of character
 * cells and takes nothing from Messages. The times are passed in by hand, so the tests depend on
 * no real clock.
 */
#include "frontend/overlay/overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "frontend/overlay/code_page.h"
#include "frontend/overlay/font.h"
#include "frontend/overlay/messages.h"
#include "frontend/overlay/text_screen.h"

namespace {

using namespace overlay;

// One second in nanoseconds, the unit of the times given to Messages.
constexpr std::uint64_t kS = 1'000'000'000;

TEST(Messages, NotesLiveTheirTimeAndGiveWayToNewerOnes) {
  Messages m;
  m.Post("one", 0);
  m.Post("two", kS);
  EXPECT_EQ(m.View(kS).notes, (std::vector<std::string>{"one", "two"}));
  // The next change is the earliest expiry: "one" was posted at 0 and so ends at kNoteNs, before
  // "two" at kS + kNoteNs. The end is exclusive, since at kNoteNs itself "one" is already gone.
  EXPECT_EQ(m.NextChangeNs(kS), kNoteNs);
  EXPECT_EQ(m.View(kNoteNs).notes, std::vector<std::string>{"two"});
  EXPECT_TRUE(m.View(kS + kNoteNs).Empty());
  // The same text again renews the newest note rather than stacking.
  m.Post("two", 10 * kS);
  // The renewed note counts its time from 12 s, not 10 s, so it is still there one nanosecond
  // before 12 s + kNoteNs, and there only once.
  m.Post("two", 12 * kS);
  EXPECT_EQ(m.View(12 * kS + kNoteNs - 1).notes, std::vector<std::string>{"two"});
  // Six notes at the same instant cannot expire apart, so only the limit of four can remove n0 and
  // n1, the oldest.
  for (const char* note : {"n0", "n1", "n2", "n3", "n4", "n5"}) m.Post(note, 20 * kS);
  EXPECT_EQ(m.View(20 * kS).notes, (std::vector<std::string>{"n2", "n3", "n4", "n5"}));
}

TEST(Messages, PauseRecordingAndHelp) {
  Messages m;
  m.SetPaused(true);
  OverlayView view = m.View(kS);
  EXPECT_TRUE(view.paused);
  EXPECT_TRUE(view.notes.empty());  // the sign alone: the notes are the player's
  // The fast-forward's progress goes under the notes and does not expire.
  m.Post("Paused", kS);
  m.SetProgress("Fast-forward 24%");
  // By now "Paused" has expired and only the progress is left. The next line asks for an earlier
  // time and must find "Paused" again, so View may hide an expired note but not delete it.
  EXPECT_EQ(m.View(kS + 10 * kNoteNs).notes, std::vector<std::string>{"Fast-forward 24%"});
  EXPECT_EQ(m.View(kS).notes, (std::vector<std::string>{"Paused", "Fast-forward 24%"}));
  m.SetProgress(std::nullopt);
  m.SetPaused(false);
  EXPECT_FALSE(m.View(kS).paused);
  EXPECT_EQ(m.View(kS).notes, std::vector<std::string>{"Paused"});

  m.RecordingStarted(100 * kS);
  EXPECT_EQ(m.View(100 * kS).recording, "REC 0:00");
  // The time shown is cut to whole seconds: 172.5 s less the start at 100 s is 72.5 s, shown as
  // 1:12. Hours appear only once they are needed, as in 3723 = 3600 + 2 * 60 + 3 below.
  EXPECT_EQ(m.View(172 * kS + kS / 2).recording, "REC 1:12");
  EXPECT_EQ(m.View(100 * kS + 3723 * kS).recording, "REC 1:02:03");
  // The indicator's next tick comes before the note expires.
  EXPECT_EQ(m.NextChangeNs(100 * kS + kS / 4), 101 * kS);
  // The first argument is the length of the recording, not its start: 12.345 s is shown as 12.3 s.
  // The second is the time the note is posted.
  m.RecordingStopped(12'345'000'000, 200 * kS);
  view = m.View(200 * kS);
  EXPECT_FALSE(view.recording);
  EXPECT_EQ(view.notes.back(), "Recording stopped: 12.3 s");
  // A recording that fails takes the indicator with it; its reason is the note.
  m.RecordingStarted(300 * kS);
  m.RecordingFailed("cannot write /tmp/full: disk full", 301 * kS);
  view = m.View(301 * kS);
  EXPECT_FALSE(view.recording);
  EXPECT_EQ(view.notes.back(), "cannot write /tmp/full: disk full");

  EXPECT_FALSE(view.help);
  m.SetHelp(true);
  EXPECT_TRUE(m.View(500 * kS).help);
  EXPECT_FALSE(m.View(500 * kS).Empty());
}

// The screenshot text keeps only what follows the last slash, and a bare name stays as it is.
// Lengths are rounded to the nearest tenth and stay in seconds, so 59.96 s becomes 60.0 s and does
// not turn into a minute.
TEST(Messages, Texts) {
  EXPECT_EQ(ScreenshotSavedText("/home/u/Pictures/vorlund-0001.png"),
            "Screenshot saved: vorlund-0001.png");
  EXPECT_EQ(ScreenshotSavedText("vorlund-0002.png"), "Screenshot saved: vorlund-0002.png");
  EXPECT_EQ(RecordingStoppedText(0), "Recording stopped: 0.0 s");
  EXPECT_EQ(RecordingStoppedText(12'350'000'000), "Recording stopped: 12.4 s");
  EXPECT_EQ(RecordingStoppedText(59'960'000'000), "Recording stopped: 60.0 s");
  EXPECT_EQ(FramesDroppedText(7), "Frames dropped: 7");
}

TEST(CodePage437, FromUtf8) {
  struct Case {
    std::string utf8;
    std::string cp437;
  };
  // A character without a counterpart gives a single "?", but broken UTF-8 gives one for each bad
  // byte, so the two bytes of a sequence cut short give two. The literal after \xFF is split
  // because the b would otherwise be read as a further hex digit.
  for (const Case& c :
       {Case{"Alt+Enter", "Alt+Enter"}, Case{"╔═╗ é ½ ░", "\xC9\xCD\xBB \x82 \xAB \xB0"},
        Case{"☺ ► ⌂", "\x01 \x10 \x7F"}, Case{"1/8×", "1/8x"}, Case{"€", "?"},
        Case{"a\xFF"
             "b",
             "a?b"},
        Case{"\xE2\x95", "??"}}) {
    EXPECT_EQ(ToCodePage437(c.utf8), c.cp437) << c.utf8;
  }
}

// A picture of one colour with a canvas over it. The canvas points into pixels, so pixels has to
// be declared, and thereby built, before it; a copied Picture would still have its canvas on the
// first one's pixels. The canvas's last field is the length of a row in bytes, four to a pixel.
struct Picture {
  Picture(int w, int h, std::uint32_t colour)
      : pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour),
        canvas{pixels.data(), w, h, static_cast<std::size_t>(w) * 4u} {}
  std::uint32_t At(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(canvas.width) +
                  static_cast<std::size_t>(x)];
  }
  std::vector<std::uint32_t> pixels;
  Canvas canvas;
};

// Right and bottom edges are exclusive: a rectangle at 0 with width 10 holds x = 9 but not x = 10.
bool Inside(const std::vector<Rect>& rects, int x, int y) {
  return std::any_of(rects.begin(), rects.end(), [&](const Rect& r) {
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
  });
}

TEST(Overlay, DrawsOnlyWhereItSaysAndScalesWithTheOutput) {
  constexpr std::uint32_t kGrey = 0xFF808080u;
  const std::vector<HelpLine> help = {{"Esc", "End the flight"},
                                      {"Alt+Enter", "Toggle fullscreen"}};
  OverlayView view;
  view.notes = {"Screenshot saved: vorlund-0001.png", "Paused"};
  view.paused = true;
  view.recording = "REC 0:12";
  view.help = true;
  // The four sizes agree with whole multiples of 640x480, rounded down but at least 1: 960x720 is
  // one and a half times that and gives 1, and 320x200 is below it and still gives 1.
  for (const auto& [w, h, scale] : {std::tuple{960, 720, 1}, std::tuple{1920, 1440, 3},
                                    std::tuple{1280, 960, 2}, std::tuple{320, 200, 1}}) {
    EXPECT_EQ(OverlayScale(w, h), scale);
    Picture picture(w, h, kGrey);
    const std::vector<Rect> drawn = DrawOverlay(view, help, picture.canvas);
    ASSERT_FALSE(drawn.empty());
    int changed = 0;
    bool red = false;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const std::uint32_t p = picture.At(x, y);
        // A pixel that still has the background colour counts as untouched, so the check finds
        // drawing by its change of colour.
        if (p == kGrey) continue;
        ++changed;
        ASSERT_TRUE(Inside(drawn, x, y)) << w << "x" << h << " at " << x << "," << y;
        // The dot is known by a red channel above C0h with green at most 40h. Blue is hardly
        // limited, because the comparison takes green and blue together as one 16-bit number.
        red = red || (((p >> 16) & 0xFFu) > 0xC0u && (p & 0xFFFFu) < 0x4040u);
      }
    }
    EXPECT_GT(changed, 0);
    EXPECT_TRUE(red) << "the recording dot";
    // The backdrop darkens; it never paints the picture out.
    EXPECT_EQ(picture.At(0, 0), kGrey);
  }
  // Help lines are passed here too, but the default view does not ask for them, so nothing is
  // drawn and no rectangle comes back.
  Picture untouched(64, 64, kGrey);
  EXPECT_TRUE(DrawOverlay(OverlayView{}, help, untouched.canvas).empty());
  EXPECT_TRUE(std::all_of(untouched.pixels.begin(), untouched.pixels.end(),
                          [](std::uint32_t p) { return p == kGrey; }));
}

TEST(TextScreen, CellsAttributesLineDrawingAndCursor) {
  std::array<std::uint16_t, pc::kTextCells> cells;
  cells.fill(pc::kTextBlankCell);
  // The low byte of a cell is the character and the high byte its attribute: 1Fh is foreground 15
  // on background 1. In 8Eh below, the top bit is blink, which leaves background 0 and foreground
  // 14.
  cells[0] = 0x1F00 | 'A';   // white on blue
  cells[1] = 0x07C4;         // a horizontal line, which joins its neighbour
  cells[2] = 0x8E00 | 0xDB;  // a blinking full block, yellow
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kTextScreenWidth) * kTextScreenHeight);
  const auto at = [&](int x, int y) {
    return out[static_cast<std::size_t>(y) * kTextScreenWidth + static_cast<std::size_t>(x)];
  };
  const auto& colours = TextColours();
  TextScreenView view{cells, {5, 1}, true, true};
  RenderTextScreen(view, out.data(), kTextScreenWidth * 4u);
  // 'A': its glyph's dots in white, the rest and the ninth column in blue.
  const auto glyph = Glyph('A');
  // A cell is nine dots wide and 16 high, but a glyph row has eight bits, the leftmost dot in the
  // top bit. The ninth column at x = 8 therefore has to be filled by a rule of its own.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool ink = (glyph[static_cast<std::size_t>(y)] & (0x80u >> x)) != 0;
      ASSERT_EQ(at(x, y), ink ? colours[15] : colours[1]) << x << "," << y;
    }
    ASSERT_EQ(at(8, y), colours[1]);
  }
  // The line's eighth column goes on into the ninth; a row of it is all ink.
  int lineRow = -1;
  // Finds the row of the glyph that is inked from edge to edge; were there none, lineRow would
  // stay -1 and the assertion stop the test before it is used as a coordinate.
  for (int y = 0; y < 16; ++y) {
    if (Glyph(0xC4)[static_cast<std::size_t>(y)] == 0xFF) lineRow = y;
  }
  ASSERT_GE(lineRow, 0);
  // Cell 1 covers x = 9 to 17, so x = 17 is the ninth column that the line has to reach.
  for (int x = 9; x < 18; ++x) EXPECT_EQ(at(x, lineRow), colours[7]);
  EXPECT_EQ(at(18 + 4, 8), colours[14]);  // the block, shown
  // The cursor: scan lines 13 and 14 of cell (5, 1), all nine dots.
  for (int x = 45; x < 54; ++x) {
    // Cell (5, 1) starts at x = 5 * 9 = 45 and y = 16. The lines just above and below the cursor
    // are checked as well, so a thicker cursor fails.
    EXPECT_EQ(at(x, 16 + 12), colours[0]);
    EXPECT_EQ(at(x, 16 + 13), colours[7]);
    EXPECT_EQ(at(x, 16 + 14), colours[7]);
    EXPECT_EQ(at(x, 16 + 15), colours[0]);
  }
  // The second drawing goes into the same buffer, so it has to paint over the old cursor and
  // block, not merely leave them out.
  view.cursorShown = false;
  view.blinkShown = false;
  RenderTextScreen(view, out.data(), kTextScreenWidth * 4u);
  EXPECT_EQ(at(18 + 4, 8), colours[0]);  // blinked off: the background
  EXPECT_EQ(at(48, 16 + 13), colours[0]);
}

}  // namespace
