// The messages as a layer of their own (the accelerated path) and the text
// screen scaled for the window.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "frontend/overlay/overlay.h"
#include "frontend/overlay/overlay_layer.h"
#include "frontend/overlay/player_help.h"
#include "frontend/overlay/text_screen.h"
#include "frontend/window/text_screen_view.h"

namespace {

// `layer` over `p` as a GPU blends it: c * a + p * (1 - a), per channel.
std::uint32_t Over(std::uint32_t layer, std::uint32_t p) {
  // The colour is not premultiplied, so alpha weighs it here. Adding 127 before the division
  // rounds to nearest: a = 128, c = 255 and q = 0 give (32640 + 127) / 255 = 128.
  const std::uint32_t a = layer >> 24;
  std::uint32_t out = 0xFF000000u;
  for (const std::uint32_t shift : {16u, 8u, 0u}) {
    const std::uint32_t c = (layer >> shift) & 0xFFu;
    const std::uint32_t q = (p >> shift) & 0xFFu;
    out |= ((c * a + q * (255u - a) + 127u) / 255u) << shift;
  }
  return out;
}

// The largest difference in any one of red, green and blue; alpha is left out. 0x102030 and
// 0x112530 differ by 1, 5 and 0, which gives 5.
int Distance(std::uint32_t p, std::uint32_t q) {
  int d = 0;
  for (const int shift : {16, 8, 0}) {
    d = std::max(d, std::abs(static_cast<int>((p >> shift) & 0xFFu) -
                             static_cast<int>((q >> shift) & 0xFFu)));
  }
  return d;
}

TEST(OverlayLayer, OverAnyPictureItLooksAsDrawnOnItAndClearsWhatItLeaves) {
  constexpr int kW = 960;
  constexpr int kH = 720;
  // The fixed seed gives the same picture in every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::uint32_t> picture(static_cast<std::size_t>(kW) * kH);
  for (std::uint32_t& p : picture) p = 0xFF000000u | (random() & 0xFFFFFFu);
  // This copy takes the overlay directly, while picture stays bare as the background to blend the
  // layer over.
  std::vector<std::uint32_t> drawn = picture;
  overlay::OverlayView view;
  view.notes = {"Screenshot saved: vorlund-0001.png", "Recording stopped: 2.3 s"};
  view.paused = true;
  view.recording = "REC 0:12";
  view.help = true;
  overlay::DrawOverlay(view, overlay::PlayerHelp(),
                       {drawn.data(), kW, kH, static_cast<std::size_t>(kW) * 4u});
  overlay::OverlayLayer layer;
  layer.Draw(view, overlay::PlayerHelp(), kW, kH);
  ASSERT_EQ(layer.width(), kW);
  int worst = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    worst = std::max(worst, Distance(Over(layer.pixels()[i], picture[i]), drawn[i]));
  }
  // Blending rounds to 8 bits, so the two ways may differ by up to 2 of 255 in a channel.
  EXPECT_LE(worst, 2);
  // Without the help and the notes, their areas are transparent again and
  // among those that changed.
  overlay::OverlayView paused;
  paused.paused = true;
  const std::vector<overlay::Rect> changed = layer.Draw(paused, overlay::PlayerHelp(), kW, kH);
  // Right and bottom edges are exclusive: x = 10 with w = 5 covers columns 10 to 14.
  const auto inChanged = [&](int x, int y) {
    for (const overlay::Rect& r : changed) {
      if (x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) return true;
    }
    return false;
  };
  std::vector<std::uint32_t> pausedOnly = picture;
  overlay::DrawOverlay(paused, overlay::PlayerHelp(),
                       {pausedOnly.data(), kW, kH, static_cast<std::size_t>(kW) * 4u});
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * kW + static_cast<std::size_t>(x);
      ASSERT_LE(Distance(Over(layer.pixels()[i], picture[i]), pausedOnly[i]), 2) << x << "," << y;
      // Both pictures share one background, so a difference marks a pixel whose overlay changed,
      // and a returned rectangle must cover it. The reverse is not tested: rectangles may take in
      // unchanged pixels.
      if (drawn[i] != pausedOnly[i]) {
        ASSERT_TRUE(inChanged(x, y)) << x << "," << y;
      }
    }
  }
}

TEST(TextScreenView, ScalesThePageAndRedrawsOnlyOnAChange) {
  std::array<std::uint16_t, pc::kTextCells> cells;
  cells.fill(pc::kTextBlankCell);
  const std::string credit = "Coded by";
  for (std::size_t i = 0; i < credit.size(); ++i) {
    // The character is the low byte and its attribute, 0x07, the high one: 'C' becomes 0x0743. The
    // cast to an unsigned byte keeps a negative char from spilling into the attribute.
    cells[i] = static_cast<std::uint16_t>(0x0700u | static_cast<std::uint8_t>(credit[i]));
  }
  std::array<std::uint8_t, pc::kScreenBytes> pixels{};
  pc::Screen screen{pc::kModeText, pixels};
  screen.textPage = cells;
  screen.cursor = {0, 1};
  screen.textVersion = 5;
  // The page at its own size, 720 x 400, is the reference for the scaled pixels below.
  std::vector<std::uint32_t> page(static_cast<std::size_t>(overlay::kTextScreenWidth) *
                                  overlay::kTextScreenHeight);
  overlay::RenderTextScreen({screen.textPage, screen.cursor}, page.data(),
                            overlay::kTextScreenWidth * 4u);
  host::TextScreenView view;
  // At once and at twice the size: each pixel of the page, whole.
  for (const int k : {1, 2}) {
    // The version is 5 in both passes, so the second update returns true for the new size alone.
    ASSERT_TRUE(view.Update(screen, {720 * k, 400 * k}));
    for (int y = 0; y < 400 * k; ++y) {
      for (int x = 0; x < 720 * k; ++x) {
        ASSERT_EQ(view.pixels()[static_cast<std::size_t>(y) * 720u * k + x],
                  page[static_cast<std::size_t>(y / k) * 720u + static_cast<std::size_t>(x / k)])
            << k << ": " << x << "," << y;
      }
    }
  }
  EXPECT_FALSE(view.Update(screen, {1440, 800}));
  // The cells stay as they were: a new version is enough to cause a redraw.
  screen.textVersion = 6;
  EXPECT_TRUE(view.Update(screen, {1440, 800}));
  // The default window, 960 x 720: the text's rows are lit, the rest of the
  // first line dark.
  ASSERT_TRUE(view.Update(screen, {960, 720}));
  // Counts pixels whose lowest colour byte is above 0x40; x1 and y1 are exclusive.
  const auto lit = [&](int x0, int x1, int y0, int y1) {
    int count = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        count += (view.pixels()[static_cast<std::size_t>(y) * 960u + x] & 0xFFu) > 0x40u;
      }
    }
    return count;
  };
  // A text line of 16 page rows becomes 16 * 720 / 400 = 28.8 window rows, hence 29. Columns 96 to
  // 99, just past the text, are in neither count.
  EXPECT_GT(lit(0, 96, 0, 29), 100);  // "Coded by": 8 cells of 12 pixels
  EXPECT_EQ(lit(100, 960, 0, 29), 0);
}

}  // namespace
