/*
 * Turns frames of palette indices into terminal bytes, as character cells or as an image.
 * Configure sets the mode, size and place and has to come before the frames; Encode then takes one
 * of two paths. EncodeSymbols maps the palette, fills a cell grid, paints the text into it and
 * lets the cell stream send the differences. EncodePixels compares the frame with the last one
 * sent, writes a sixel, Kitty or iTerm2 image and draws the text over it. Each path keeps its own
 * record of what the screen shows, and Invalidate discards both.
 */
#include "frontend/terminal/frame_encoder.h"

#include <chafa.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <vector>

#include "frontend/terminal/terminal_detect.h"

namespace host::term {

// Owns the Chafa objects for sextants, quadrants and iTerm2 images. `canvas` is null until Build
// succeeds for a non-empty place, and has to be tested before Draw.
struct FrameEncoder::Chafa {
  ChafaCanvasConfig* config = nullptr;
  ChafaCanvas* canvas = nullptr;
  ChafaTermInfo* termInfo = nullptr;
  std::vector<std::uint8_t> rgba = std::vector<std::uint8_t>(pc::kScreenBytes * 4u);

  Chafa() {
    // Sequences for every mode, whatever the terminal was detected as: an
    // explicit --terminal-mode must produce its images.
    ChafaTermDb* db = chafa_term_db_get_default();
    termInfo = chafa_term_db_get_fallback_info(db);
  }
  ~Chafa() {
    Drop();
    if (termInfo != nullptr) chafa_term_info_unref(termInfo);
  }
  // A copy would hold the same references and release them a second time.
  Chafa(const Chafa&) = delete;
  Chafa& operator=(const Chafa&) = delete;

  void Drop() {
    if (canvas != nullptr) chafa_canvas_unref(canvas);
    if (config != nullptr) chafa_canvas_config_unref(config);
    // Null marks them as released, so Drop can run again from Build or the destructor, and the
    // encoder can see that there is no canvas.
    canvas = nullptr;
    config = nullptr;
  }

  void Build(const TerminalChoice& choice, const CellRect& place) {
    Drop();
    if (place.cols == 0 || place.rows == 0) return;
    config = chafa_canvas_config_new();
    chafa_canvas_config_set_geometry(config, static_cast<gint>(place.cols),
                                     static_cast<gint>(place.rows));
    ChafaSymbolMap* symbols = chafa_symbol_map_new();
    switch (choice.mode) {
      case DrawMode::kSextant:
        chafa_symbol_map_add_by_tags(
            symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_SEXTANT | CHAFA_SYMBOL_TAG_HALF |
                                                  CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
        break;
      case DrawMode::kQuadrant:
        chafa_symbol_map_add_by_tags(
            symbols, static_cast<ChafaSymbolTags>(CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_HALF |
                                                  CHAFA_SYMBOL_TAG_SPACE | CHAFA_SYMBOL_TAG_SOLID));
        break;
      default:
        chafa_symbol_map_add_by_tags(symbols, CHAFA_SYMBOL_TAG_HALF);
        break;
    }
    chafa_canvas_config_set_symbol_map(config, symbols);
    // The config keeps its own copy of the map, so this reference can go.
    chafa_symbol_map_unref(symbols);
    // Preprocessing and dithering would alter the game's colours before the symbols are chosen.
    chafa_canvas_config_set_preprocessing_enabled(config, FALSE);
    chafa_canvas_config_set_dither_mode(config, CHAFA_DITHER_MODE_NONE);
    switch (choice.colors) {
      case ColorDepth::k256:
        // The 240 pens are 16-255, leaving out the first 16, whose colours differ between
        // terminals.
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_240);
        break;
      case ColorDepth::k16:
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_INDEXED_16);
        break;
      default:
        chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        break;
    }
    if (IsPixelMode(choice.mode)) {
      // An image carries its own colours, so the depth chosen for cells does not limit it.
      chafa_canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
      // Kitty and iTerm2 scale an image to its cells, so it need be no
      // larger than the picture.
      const std::uint32_t cellW = std::max(1u, (320u + place.cols - 1u) / place.cols);
      // Rounded up so the canvas is never smaller than the frame: 50 rows get 5 pixels each, 250
      // in all.
      const std::uint32_t cellH = std::max(1u, (240u + place.rows - 1u) / place.rows);
      chafa_canvas_config_set_cell_geometry(config, static_cast<gint>(cellW),
                                            static_cast<gint>(cellH));
      chafa_canvas_config_set_pixel_mode(config, choice.mode == DrawMode::kKitty
                                                     ? CHAFA_PIXEL_MODE_KITTY
                                                     : CHAFA_PIXEL_MODE_ITERM2);
    } else {
      // On Chafa's scale of 0 to 1, a low value spends less time on finding symbols for each
      // frame.
      chafa_canvas_config_set_work_factor(config, 0.2f);
    }
    canvas = chafa_canvas_new(config);
  }

  // Expands the indices to opaque RGBA in a buffer kept between frames; Chafa then scales that to
  // the canvas.
  void Draw(Pixels pixels, const pc::Palette8& palette) {
    std::uint8_t* out = rgba.data();
    for (const std::uint8_t index : pixels) {
      out[0] = palette[index][0];
      out[1] = palette[index][1];
      out[2] = palette[index][2];
      out[3] = 0xFF;
      out += 4;
    }
    chafa_canvas_draw_all_pixels(
        canvas, CHAFA_PIXEL_RGBA8_UNASSOCIATED, rgba.data(), static_cast<gint>(pc::kScreenWidth),
        static_cast<gint>(pc::kScreenHeight), static_cast<gint>(pc::kScreenWidth * 4u));
  }
};

namespace {

// The squared distance in plain RGB, at most 3 x 255 x 255 = 195075. Leaving out the square root
// does not change which colour is nearest.
std::uint32_t Distance(std::uint32_t a, std::uint32_t b) {
  std::uint32_t sum = 0;
  for (unsigned shift = 0; shift < 24u; shift += 8u) {
    const std::int32_t d = static_cast<std::int32_t>((a >> shift) & 0xFFu) -
                           static_cast<std::int32_t>((b >> shift) & 0xFFu);
    sum += static_cast<std::uint32_t>(d * d);
  }
  return sum;
}

// Moves each colour to the nearest one the frame itself uses.
class FrameColors {
 public:
  FrameColors(Pixels pixels, const ColorTable& colors) {
    std::array<bool, 256> used{};
    // Only colours that occur in the frame count, not the whole palette.
    for (const std::uint8_t index : pixels) used[index] = true;
    for (std::size_t i = 0; i < used.size(); ++i) {
      // Entries that share a colour are kept once, which shortens the search in Snap.
      if (used[i] && std::find(palette_.begin(), palette_.end(), colors[i]) == palette_.end()) {
        palette_.push_back(colors[i]);
      }
    }
  }
  // Many cells share a colour, so each answer is remembered for as long as this object lives,
  // which is one frame.
  std::uint32_t Snap(std::uint32_t color) {
    const auto found = cache_.find(color);
    if (found != cache_.end()) return found->second;
    std::uint32_t best = palette_.empty() ? color : palette_.front();
    std::uint32_t bestDistance = UINT32_MAX;
    for (const std::uint32_t candidate : palette_) {
      const std::uint32_t distance = Distance(color, candidate);
      // On a tie the colour with the lower palette index stays.
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
    cache_.emplace(color, best);
    return best;
  }

 private:
  std::vector<std::uint32_t> palette_;
  std::unordered_map<std::uint32_t, std::uint32_t> cache_;
};

}  // namespace

// Constructor and destructor are defined here because the unique_ptr needs the complete Chafa
// type, which exists only in this source.
FrameEncoder::FrameEncoder() : chafa_(std::make_unique<Chafa>()) {}
FrameEncoder::~FrameEncoder() = default;

// Everything that depends on mode, depth or size is set anew, and the next frame goes out in full.
// The place comes first, since the grid and the canvas take their size from it.
void FrameEncoder::Configure(const TerminalChoice& choice, const TerminalSize& size) {
  choice_ = choice;
  size_ = size;
  place_ = FitFourThree(size, IsPixelMode(choice.mode));
  grid_.Reset(place_);
  stream_.SetDepth(choice.colors);
  pens_.SetDepth(choice.colors);
  colorsValid_ = false;
  imageValid_ = false;
  // Blocks, half blocks, sixel and Kitty are made without Chafa, so the canvas is released for
  // them.
  const bool viaChafa = choice.mode == DrawMode::kIterm2 || choice.mode == DrawMode::kSextant ||
                        choice.mode == DrawMode::kQuadrant;
  if (viaChafa) {
    chafa_->Build(choice, place_);
  } else {
    chafa_->Drop();
  }
}

// For when the screen's content is lost. The mapped colours stay, as they depend on the palette
// and the depth but not on the screen.
void FrameEncoder::Invalidate() {
  stream_.Invalidate();
  imageValid_ = false;
}

// True if anything was appended; `out` may already hold other bytes.
bool FrameEncoder::Encode(Pixels pixels, const pc::Palette8& palette, std::string& out) {
  const std::size_t before = out.size();
  if (IsPixelMode(choice_.mode)) {
    EncodePixels(pixels, palette, out);
  } else {
    EncodeSymbols(pixels, palette, out);
  }
  return out.size() != before;
}

void FrameEncoder::EncodeSymbols(Pixels pixels, const pc::Palette8& palette, std::string& out) {
  // The logo's ramp changes a few entries a frame: only those are mapped again.
  if (!colorsValid_) {
    // Two tables are kept: colors_ has what is sent at the chosen depth, rgb_ the exact colours
    // from which half-block pens are picked.
    MapPalette(palette, choice_.colors, colors_);
    MapPalette(palette, ColorDepth::kTrue, rgb_);
    mappedPalette_ = palette;
    colorsValid_ = true;
  } else if (palette != mappedPalette_) {
    for (std::size_t i = 0; i < palette.size(); ++i) {
      if (palette[i] == mappedPalette_[i]) continue;
      rgb_[i] = PackRgb(palette[i][0], palette[i][1], palette[i][2]);
      colors_[i] = ColorAtDepth(rgb_[i], choice_.colors);
      // Kept up to date entry by entry, so that the next frame is compared with what the tables
      // really hold.
      mappedPalette_[i] = palette[i];
    }
  }
  switch (choice_.mode) {
    case DrawMode::kBlock:
      FlatCells(pixels, colors_, grid_);
      break;
    case DrawMode::kSextant:
    case DrawMode::kQuadrant: {
      if (chafa_->canvas == nullptr) break;
      chafa_->Draw(pixels, palette);
      // A symbol's colours can be blends of several pixels. In truecolor they are moved to colours
      // the frame has; at 256 or 16 colours Chafa returns pen numbers, for which an RGB distance
      // means nothing.
      const bool snap = choice_.colors == ColorDepth::kTrue;
      FrameColors frameColors(pixels, colors_);
      for (std::uint32_t row = 0; row < place_.rows; ++row) {
        for (std::uint32_t col = 0; col < place_.cols; ++col) {
          const auto x = static_cast<gint>(col);
          const auto y = static_cast<gint>(row);
          gint fg = 0;
          gint bg = 0;
          chafa_canvas_get_raw_colors_at(chafa_->canvas, x, y, &fg, &bg);
          Cell cell{static_cast<char32_t>(chafa_canvas_get_char_at(chafa_->canvas, x, y)),
                    static_cast<std::uint32_t>(fg) & 0xFFFFFFu,
                    static_cast<std::uint32_t>(bg) & 0xFFFFFFu};
          if (snap) {
            cell.fg = frameColors.Snap(cell.fg);
            cell.bg = frameColors.Snap(cell.bg);
          }
          // Chafa may give a space or a solid block where a half block looks the same, and the
          // stream compares cells by value.
          grid_.At(col, row) = Canonical(cell);
        }
      }
      break;
    }
    default:
      // Gets exact colours even at a low depth, because PenPairs weighs a cell's two pixels
      // together and needs them unmapped.
      HalfBlockCells(pixels, rgb_,
                     choice_.colors == ColorDepth::k256 || choice_.colors == ColorDepth::k16
                         ? &pens_
                         : nullptr,
                     grid_);
      break;
  }
  // Painted after the picture and anew each frame. Once the text is gone the picture's cells
  // differ from those shown, so the stream restores them.
  PaintText(text_, choice_.colors, grid_);
  stream_.Encode(grid_, size_.cols, out);
}

// Prefers a whole multiple of 320 x 240, so every pixel has the same size. 80 x 30 cells of 10 x
// 20 give 800 x 600, room for a scale of 2 and an image of 640 x 480.
PixelSize FrameEncoder::SixelSize() const {
  // Cells of 10 x 20 pixels where the terminal does not say.
  const std::uint32_t cellW = size_.cellWidth != 0 ? size_.cellWidth : 10u;
  const std::uint32_t cellH = size_.cellHeight != 0 ? size_.cellHeight : 20u;
  const std::uint32_t areaW = place_.cols * cellW;
  const std::uint32_t areaH = place_.rows * cellH;
  const std::uint32_t scale = std::min(areaW / 320u, areaH / 240u);
  if (scale >= 1u) return {320u * scale, 240u * scale};
  // 4:3 within the cells, which fit it only to within one.
  std::uint32_t w = areaW;
  // Rounded to the nearest pixel. An area of 300 x 220 asks for a height of 225, which is too
  // much, so the height becomes 220 and the width 293.
  std::uint32_t h = (areaW * 3u + 2u) / 4u;
  if (h > areaH) {
    h = areaH;
    w = std::min(areaW, (areaH * 4u + 1u) / 3u);
  }
  return {w, h};
}

// The cells the sixel image covers, centred in the picture's place. An image of 640 x 480 in 80 x
// 30 cells of 10 x 20 covers 64 x 24 of them, starting 8 columns and 3 rows in.
CellRect FrameEncoder::SixelPlace() const {
  const std::uint32_t cellW = size_.cellWidth != 0 ? size_.cellWidth : 10u;
  const std::uint32_t cellH = size_.cellHeight != 0 ? size_.cellHeight : 20u;
  const PixelSize image = SixelSize();
  // A cell covered only in part counts as a whole one.
  const std::uint32_t cols = std::min(place_.cols, (image.width + cellW - 1u) / cellW);
  const std::uint32_t rows = std::min(place_.rows, (image.height + cellH - 1u) / cellH);
  return {place_.col + (place_.cols - cols) / 2u, place_.row + (place_.rows - rows) / 2u, cols,
          rows};
}

// Must run before EncodePixels stores the new frame, as it compares with lastPixels_ and
// lastPalette_.
void FrameEncoder::MarkChangedRows(Pixels pixels, const pc::Palette8& palette) {
  std::array<bool, 256> recoloured{};
  for (std::size_t i = 0; i < palette.size(); ++i) recoloured[i] = palette[i] != lastPalette_[i];
  for (std::uint32_t y = 0; y < pc::kScreenHeight; ++y) {
    const std::size_t at = static_cast<std::size_t>(y) * pc::kScreenWidth;
    bool changed = std::memcmp(pixels.data() + at, lastPixels_.data() + at, pc::kScreenWidth) != 0;
    // A row with the same indices still changes if one of them now has another colour; a new
    // colour that the row does not use leaves it alone.
    for (std::uint32_t x = 0; !changed && x < pc::kScreenWidth; ++x) {
      changed = recoloured[pixels[at + x]];
    }
    rowChanged_[y] = changed;
  }
}

void FrameEncoder::BlankOldText(std::string& out) const {
  // The old text goes first: blanks where it was (the image, where it is
  // under the text, comes back with it afterwards).
  for (const CellText::Line& line : imageText_.lines) {
    // Colours are reset so that the blanks have the terminal's own background, not one left over
    // from earlier output.
    out += "\x1b[" + std::to_string(place_.row + line.row + 1u) + ';' +
           std::to_string(place_.col + line.col + 1u) + "H\x1b[0m";
    out.append(line.text.size(), ' ');
  }
}

void FrameEncoder::EncodePixels(Pixels pixels, const pc::Palette8& palette, std::string& out) {
  const bool sixel = choice_.mode == DrawMode::kSixel;
  const bool own = sixel || choice_.mode == DrawMode::kKitty;
  // Sixel and Kitty need only some cells to draw in, while iTerm2 images need the canvas, which is
  // missing for an empty place.
  if (own ? place_.cols == 0 || place_.rows == 0 : chafa_->canvas == nullptr) return;
  const bool same = imageValid_ && palette == lastPalette_ &&
                    std::memcmp(pixels.data(), lastPixels_.data(), pixels.size()) == 0;
  // Nothing is appended here, so Encode returns false.
  if (same && text_ == imageText_) return;
  // Only the strips that changed go again, where the image shown is known
  // and the cells' height in pixels is too (so a strip lands on its rows).
  const bool strips = sixel && imageValid_ && size_.cellHeight != 0 && !passthrough_;
  // Text that came or went (the status line's figure, the help) takes the
  // strips under it along, so the image's own pixels come back there.
  std::vector<std::uint32_t> textRows;
  if (strips && text_ != imageText_) {
    // Both texts count: the old one's rows need the image back, and the new one's rows are drawn
    // afresh with it.
    for (const CellText* text : {&text_, &imageText_}) {
      for (const CellText::Line& line : text->lines) textRows.push_back(place_.row + line.row);
    }
  }
  if (strips) MarkChangedRows(pixels, palette);
  // Has to come before imageText_ is replaced, since that holds the text to blank.
  if (imageValid_ && text_ != imageText_) BlankOldText(out);
  imageText_ = text_;
  // Clears whatever was on the screen before the first image.
  if (!imageValid_) out += "\x1b[0m\x1b[2J";
  std::memcpy(lastPixels_.data(), pixels.data(), pixels.size());
  lastPalette_ = palette;
  imageValid_ = true;
  const CellRect where = sixel ? SixelPlace() : place_;
  const auto moveTo = [](std::uint32_t row, std::uint32_t col) {
    return "\x1b[" + std::to_string(row + 1u) + ';' + std::to_string(col + 1u) + 'H';
  };
  image_.clear();
  if (sixel && strips) {
    // Strips of whole cell rows, each a whole number of sixel bands high.
    const std::uint32_t cellH = size_.cellHeight;
    // A sixel band is 6 pixels high, so a strip is the least common multiple of 6 and the cell
    // height. Cells of 20 pixels give 3 rows, 60 pixels or 10 bands; cells of 18 need just one
    // row.
    const std::uint32_t perStrip = 6u / std::gcd(cellH, 6u);
    const std::uint32_t stripHeight = perStrip * cellH;
    const PixelSize size = sixelSize_;
    // Set before SourceRow is asked which row of the frame a row of the scaled image comes from.
    sixel_.Scale(size.width, size.height);
    for (std::uint32_t top = 0; top < size.height; top += stripHeight) {
      const std::uint32_t bottom = std::min(size.height, top + stripHeight);
      bool changed = false;
      // The last row is bottom - 1, as `bottom` itself belongs to the next strip.
      for (std::uint32_t r = sixel_.SourceRow(top); r <= sixel_.SourceRow(bottom - 1u); ++r) {
        changed = changed || rowChanged_[r];
      }
      for (const std::uint32_t row : textRows) {
        // Turns the strip into screen rows to match textRows. With cells of 20 pixels, the strip
        // from 60 to 120 covers rows 3 to 5 of the image.
        const std::uint32_t first = where.row + top / cellH;
        const std::uint32_t end = where.row + (bottom + cellH - 1u) / cellH;
        changed = changed || (row >= first && row < end);
      }
      if (!changed) continue;
      image_ += moveTo(where.row + top / cellH, where.col);
      sixel_.Encode(pixels, palette, size.width, size.height, top, bottom, image_);
    }
    out += image_;
    // Drawn again after the strips, which may have covered it.
    AppendText(text_, place_, ColorDepth::kTrue, out);
    return;
  }
  out += moveTo(where.row, where.col);
  if (passthrough_)
    image_ += moveTo(where.row, where.col);  // the terminal outside tmux has its own cursor
  if (sixel) {
    PixelSize size = SixelSize();
    // Marks where the image begins, after any cursor move, so that a retry removes only the image.
    const std::size_t start = image_.size();
    for (;;) {
      sixel_.Encode(pixels, palette, size.width, size.height, image_);
      // Through tmux, smaller until it fits tmux's buffer (escapes count twice).
      if (!passthrough_ || 2u * (image_.size() - start) < kPassthroughLimit || size.width <= 160u) {
        break;
      }
      // Each retry takes three quarters of both sides: 640 x 480, then 480 x 360, then 360 x 270.
      // It ends at a width of 160 or less even if the data is still over the limit.
      image_.resize(start);
      size = {size.width * 3u / 4u, size.height * 3u / 4u};
    }
    // The strips of later frames must be cut from an image of this same size.
    sixelSize_ = size;
  } else if (choice_.mode == DrawMode::kKitty) {
    kitty_.Encode(pixels, palette, place_.cols, place_.rows, image_);
  } else {
    chafa_->Draw(pixels, palette);
    GString* image = chafa_canvas_print(chafa_->canvas, chafa_->termInfo);
    // Copied with its length before the GString and its buffer are freed.
    image_.append(image->str, image->len);
    g_string_free(image, TRUE);
  }
  if (passthrough_) {
    AppendPassthrough(image_, out);
  } else {
    out += image_;
  }
  // Written after the image so that it lies on top, and outside the passthrough, so tmux treats it
  // as ordinary cells.
  AppendText(text_, place_, ColorDepth::kTrue, out);
}

}  // namespace host::term
