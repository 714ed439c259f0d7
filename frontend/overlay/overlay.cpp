/*
 * Lays out the parts of a view and draws them straight onto the canvas. DrawOverlay picks the
 * scale and passes one Painter to the pause sign, the recording indicator and the notes; the help
 * comes last, over the others, with a Painter of its own because its scale may be smaller. Each
 * part shades its backdrop first and then draws on it, and the Painter collects the backdrop boxes
 * that become the result. Distances are multiples of the scale, so the layout keeps its
 * proportions.
 */
#include "frontend/overlay/overlay.h"

#include <algorithm>

#include "frontend/overlay/code_page.h"
#include "frontend/overlay/font.h"

namespace overlay {
namespace {

constexpr std::uint32_t kBackdrop = 0xFF000000u;
constexpr std::uint32_t kBackdropAlpha = 176;  // of 256
constexpr std::uint32_t kHelpAlpha = 216;
constexpr std::uint32_t kText = 0xFFF0F0F0u;
constexpr std::uint32_t kKeyText = 0xFFFFFF55u;  // the text mode's yellow
constexpr std::uint32_t kBorder = 0xFF808080u;
constexpr std::uint32_t kRecording = 0xFFE02020u;

// Ties a canvas to a scale and gathers the areas drawn on. It keeps a reference to the canvas,
// which must outlive it.
class Painter {
 public:
  Painter(const Canvas& canvas, int scale) : canvas_(canvas), s_(scale) {}

  // A backdrop box around `inner` (padding added), recorded as drawn.
  Rect Backdrop(Rect inner, std::uint32_t alpha) {
    const int pad = Pad();
    const Rect box{inner.x - pad, inner.y - pad, inner.w + 2 * pad, inner.h + 2 * pad};
    Shade(canvas_, box, kBackdrop, alpha);
    Drawn(box);
    // The whole box is returned, unclipped, so that an outline follows its true edges; only the
    // recorded copy is clipped.
    return box;
  }
  void Drawn(Rect r) {
    // OverlayLayer::Draw uses these rectangles as pixel indices without checking them again, so
    // they must lie inside the canvas.
    r = Clip(canvas_, r);
    if (r.w > 0 && r.h > 0) drawn_.push_back(r);
  }
  int Pad() const { return 4 * s_; }
  int Margin() const { return 8 * s_; }
  int LineHeight() const { return kGlyphHeight * s_; }
  int s() const { return s_; }
  const Canvas& canvas() const { return canvas_; }
  // Moves the list out, so it is called once, after the last drawing.
  std::vector<Rect> Take() { return std::move(drawn_); }

 private:
  const Canvas& canvas_;
  int s_;
  std::vector<Rect> drawn_;
};

void DrawNotes(Painter& p, const std::vector<std::string>& notes) {
  // The lower edge of the next box. Notes are stacked upwards from here, the newest lowest.
  int bottom = p.canvas().height - p.Margin();
  for (auto note = notes.rbegin(); note != notes.rend(); ++note) {
    // Converted before measuring, because TextWidth counts bytes and a UTF-8 character may have
    // several.
    const std::string text = ToCodePage437(*note);
    const int h = p.LineHeight();
    const Rect inner{p.Margin() + p.Pad(), bottom - p.Pad() - h, TextWidth(text, p.s()), h};
    p.Backdrop(inner, kBackdropAlpha);
    DrawText(p.canvas(), inner.x, inner.y, p.s(), text, kText);
    // Steps over the padding and leaves a gap of two font pixels. At scale 1 on 400 lines the
    // first box spans 368 to 392 and the next one ends at 366.
    bottom = inner.y - p.Pad() - 2 * p.s();
  }
}

void DrawPaused(Painter& p) {
  const int s = p.s();
  const std::string text = "PAUSED";
  const int sign = 14 * s;  // two bars 3 wide with 3 between, then a gap
  const Rect inner{p.Margin() + p.Pad(), p.Margin() + p.Pad(), sign + TextWidth(text, s),
                   p.LineHeight()};
  p.Backdrop(inner, kBackdropAlpha);
  // The bars are 12 font pixels high in a line of 16, so 2 stay free above and below.
  Fill(p.canvas(), {inner.x, inner.y + 2 * s, 3 * s, 12 * s}, kText);
  Fill(p.canvas(), {inner.x + 6 * s, inner.y + 2 * s, 3 * s, 12 * s}, kText);
  DrawText(p.canvas(), inner.x + sign, inner.y, s, text, kText);
}

void DrawRecording(Painter& p, const std::string& label) {
  const int s = p.s();
  const std::string text = ToCodePage437(label);
  const int dot = 12 * s;
  const int w = dot + 4 * s + TextWidth(text, s);
  // Placed from the right edge, so a longer time grows to the left. "REC 0:12" at scale 1 is 80
  // wide with its dot and starts at x = 548 on a canvas 640 wide.
  const Rect inner{p.canvas().width - p.Margin() - p.Pad() - w, p.Margin() + p.Pad(), w,
                   p.LineHeight()};
  p.Backdrop(inner, kBackdropAlpha);
  DrawDot(p.canvas(), {inner.x, inner.y + 2 * s, dot, dot}, kRecording);
  DrawText(p.canvas(), inner.x + dot + 4 * s, inner.y, s, text, kText);
}

void DrawHelp(const Canvas& canvas, int scale, std::span<const HelpLine> help,
              std::vector<Rect>& drawn) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t keysWidth = 0;
  std::size_t actionWidth = 0;
  for (const HelpLine& line : help) {
    // Both texts are converted first, so that their sizes are columns on the screen.
    lines.emplace_back(ToCodePage437(line.keys), ToCodePage437(line.action));
    keysWidth = std::max(keysWidth, lines.back().first.size());
    actionWidth = std::max(actionWidth, lines.back().second.size());
  }
  const std::string title = "Keys";
  // Three columns separate keys and actions; the title sets the width when the table is narrower
  // or empty.
  const auto columns = static_cast<int>(std::max(keysWidth + 3 + actionWidth, title.size()));
  const int rows = static_cast<int>(lines.size()) + 2;  // the title and a blank line
  // The largest scale up to `scale` at which the panel fits, with a margin.
  int s = scale;
  // The extra 4 columns and 2 rows are 32 * s pixels each way. The box takes 24 * s of them, which
  // leaves at least 4 * s free on each side. At scale 1 the panel is drawn even if it does not
  // fit, and is clipped.
  while (s > 1 && ((columns + 4) * kGlyphWidth * s > canvas.width ||
                   (rows + 2) * kGlyphHeight * s > canvas.height)) {
    --s;
  }
  Painter p(canvas, s);
  const int w = columns * kGlyphWidth * s;
  const int h = rows * p.LineHeight();
  const Rect inner{(canvas.width - w) / 2, (canvas.height - h) / 2, w, h};
  // Widens the text area by one character at the sides and half a line above and below; Backdrop
  // adds its padding on top of that.
  const Rect box = p.Backdrop({inner.x - kGlyphWidth * s, inner.y - kGlyphHeight * s / 2,
                               w + 2 * kGlyphWidth * s, h + kGlyphHeight * s},
                              kHelpAlpha);
  Outline(canvas, box, s, kBorder);
  DrawText(canvas, inner.x + (w - TextWidth(title, s)) / 2, inner.y, s, title, kText);
  int y = inner.y + 2 * p.LineHeight();
  for (const auto& [keys, action] : lines) {
    DrawText(canvas, inner.x, y, s, keys, kKeyText);
    // Actions share one left edge, set by the widest keys text.
    DrawText(canvas, inner.x + static_cast<int>(keysWidth + 3) * kGlyphWidth * s, y, s, action,
             kText);
    y += p.LineHeight();
  }
  for (const Rect& r : p.Take()) drawn.push_back(r);
}

}  // namespace

int OverlayScale(int width, int height) {
  // Whole division, and the tighter side decides: 1280 x 720 gives min(2, 1) = 1. Output below 640
  // x 400 would give 0 and is raised to 1.
  return std::max(1, std::min(width / 640, height / 400));
}

std::vector<Rect> DrawOverlay(const OverlayView& view, std::span<const HelpLine> help,
                              const Canvas& canvas) {
  if (canvas.width <= 0 || canvas.height <= 0 || view.Empty()) return {};
  const int scale = OverlayScale(canvas.width, canvas.height);
  Painter p(canvas, scale);
  if (view.paused) DrawPaused(p);
  if (view.recording) DrawRecording(p, *view.recording);
  DrawNotes(p, view.notes);
  // Taken before the help adds its own area, so the list follows the drawing order; its areas may
  // overlap.
  std::vector<Rect> drawn = p.Take();
  if (view.help) DrawHelp(canvas, scale, help, drawn);
  return drawn;
}

}  // namespace overlay
