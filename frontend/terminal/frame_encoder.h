// Turns the PC's picture into the bytes a terminal is sent, in the chosen
// mode, filling the terminal at 4:3.
//
// Half blocks and plain blocks are taken straight from the palette indices
// (exact colours, no symbol matching). Sextants and quadrants go through
// chafa's symbol matching, with truecolor cell colours then moved to the
// nearest colour of the frame's own palette. With 256 or 16 colours, half
// blocks take pairs of pens (PenPairs). Sixel and kitty images are our own,
// from the palette indices (SixelEncoder, KittyEncoder); iTerm2 images are
// chafa's. Pixel modes send an image only when the picture changed: sixel
// then only the strips of cell rows that changed, where the cell height is
// known; under tmux, images go wrapped in its passthrough. Symbol modes send
// only the cells that changed (see CellStream). Text over the picture (the
// help, the status line) is drawn in cells (see cell_text.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frontend/terminal/cell_stream.h"
#include "frontend/terminal/cell_text.h"
#include "frontend/terminal/half_blocks.h"
#include "frontend/terminal/kitty_encoder.h"
#include "frontend/terminal/sixel_encoder.h"
#include "frontend/terminal/terminal_choice.h"
#include "frontend/terminal/terminal_layout.h"
#include "pc/dac.h"

namespace host::term {

struct PixelSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

class FrameEncoder {
 public:
  FrameEncoder();
  ~FrameEncoder();
  FrameEncoder(const FrameEncoder&) = delete;
  FrameEncoder& operator=(const FrameEncoder&) = delete;

  // A new mode or terminal size; the next frame is drawn in full.
  void Configure(const TerminalChoice& choice, const TerminalSize& size);
  // What the terminal shows is unknown (resumed, or bytes were lost): the
  // next frame clears the screen and is drawn in full.
  void Invalidate();

  // Pixel images wrapped in tmux's passthrough, each under tmux's buffer.
  void SetPassthrough(bool on) {
    passthrough_ = on;
    imageValid_ = false;
  }
  bool passthrough() const { return passthrough_; }
  // The size of the last sixel image sent (smaller than SixelSize() where
  // tmux's buffer needed it).
  PixelSize LastSixelSize() const { return sixelSize_; }

  // Text over the picture from the next frame on (see cell_text.h).
  void SetText(const CellText& text) { text_ = text; }
  const CellText& text() const { return text_; }

  // Appends to `out` the bytes that bring the terminal to this picture;
  // false when there is nothing to send (the picture has not changed).
  bool Encode(Pixels pixels, const pc::Palette8& palette, std::string& out);

  const TerminalChoice& choice() const { return choice_; }
  const TerminalSize& size() const { return size_; }
  // Where the picture is, in cells.
  const CellRect& place() const { return place_; }
  // The cells of the last frame (symbol modes).
  const CellGrid& cells() const { return grid_; }
  // The size of a sixel image in pixels: 4:3, the largest whole multiple of
  // 320 x 240 the cells hold (each source column as wide as the next), else
  // as large as they allow.
  PixelSize SixelSize() const;
  // The cell where the sixel image starts: centred on the picture's cells.
  CellRect SixelPlace() const;

 private:
  struct Chafa;
  void EncodeSymbols(Pixels pixels, const pc::Palette8& palette, std::string& out);
  void EncodePixels(Pixels pixels, const pc::Palette8& palette, std::string& out);
  // rowChanged_: the rows of `pixels` that differ from the image shown, in
  // their indices or their colours.
  void MarkChangedRows(Pixels pixels, const pc::Palette8& palette);
  // Blanks over the text the image shown had.
  void BlankOldText(std::string& out) const;

  TerminalChoice choice_;
  TerminalSize size_;
  CellRect place_;
  CellGrid grid_;
  CellStream stream_;
  ColorTable colors_{};  // the palette at the terminal's depth
  ColorTable rgb_{};     // the palette as 0xRRGGBB
  PenPairs pens_;
  pc::Palette8 mappedPalette_{};
  bool colorsValid_ = false;
  // The picture last sent in a pixel mode, to tell when it changed.
  std::array<std::uint8_t, pc::kScreenBytes> lastPixels_{};
  std::array<bool, pc::kScreenHeight> rowChanged_{};
  pc::Palette8 lastPalette_{};
  bool imageValid_ = false;
  bool passthrough_ = false;
  std::string image_;  // the image's sequences, before any wrapping
  PixelSize sixelSize_;
  CellText text_;
  CellText imageText_;  // the text drawn over the last image
  SixelEncoder sixel_;
  KittyEncoder kitty_;
  std::unique_ptr<Chafa> chafa_;
};

}  // namespace host::term
