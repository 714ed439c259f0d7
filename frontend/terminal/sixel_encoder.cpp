/*
 * Writes a frame of palette indices as a sixel image, scaling and encoding in one pass without
 * building the scaled picture. Scale keeps the maps between source and output, which Encode and
 * Band read, so it has to run before either uses them. Encode defines the colours and hands each
 * band of up to six output rows to Band. Band gathers the sixels colour by colour and writes them
 * through Runs, which merges equal neighbours.
 */
#include "frontend/terminal/sixel_encoder.h"

#include <algorithm>

namespace host::term {
namespace {

constexpr std::uint32_t kWidth = pc::kScreenWidth;
constexpr std::uint32_t kHeight = pc::kScreenHeight;

void AppendNumber(std::uint32_t n, std::string& out) {
  char digits[10];
  std::size_t count = 0;
  // Digits come out lowest first and are appended backwards; the do loop gives zero its one digit,
  // and ten places hold the largest 32-bit number.
  do {
    digits[count++] = static_cast<char>('0' + n % 10u);
    n /= 10u;
  } while (n != 0);
  while (count > 0) out += digits[--count];
}

// Runs of one sixel character, merged as they come.
class Runs {
 public:
  explicit Runs(std::string& out) : out_(out) {}
  // The last run is written only here, so a Runs must go out of scope before anything else is
  // appended to the string.
  ~Runs() { Flush(); }
  Runs(const Runs&) = delete;
  Runs& operator=(const Runs&) = delete;

  void Add(char sixel, std::uint32_t count) {
    // An empty gap must not change sixel_, or equal sixels on both sides of it would be split into
    // two runs.
    if (count == 0) return;
    if (sixel != sixel_) {
      Flush();
      sixel_ = sixel;
    }
    count_ += count;
  }
  void Flush() {
    // "!4B" is shorter than "BBBB", while "!3B" saves nothing over "BBB". With a count of zero, as
    // on the first flush, nothing is appended.
    if (count_ >= 4) {
      out_ += '!';
      AppendNumber(count_, out_);
      out_ += sixel_;
    } else {
      out_.append(count_, sixel_);
    }
    count_ = 0;
  }

 private:
  std::string& out_;
  char sixel_ = 0;
  std::uint32_t count_ = 0;
};

}  // namespace

// Adding 127 before the division rounds to the nearest percent: 2 gives 327 / 255 = 1, and 255
// gives 100.
std::uint32_t SixelPercent(std::uint8_t value) {
  return (static_cast<std::uint32_t>(value) * 100u + 127u) / 255u;
}

void SixelEncoder::Scale(std::uint32_t width, std::uint32_t height) {
  // The maps depend on the size alone, so frames of an unchanged size reuse them.
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  // Output column x shows source column floor(x * 320 / width).
  columnStart_.assign(kWidth + 1u, width);
  // The start is s * width / 320 rounded up, and the extra last entry closes the final column. At
  // width 640 column 1 covers [2, 4); at width 160 it covers [1, 1), nothing at all.
  for (std::uint32_t s = 0; s < kWidth; ++s) {
    columnStart_[s] =
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(s) * width + kWidth - 1u) / kWidth);
  }
  sourceRow_.resize(height);
  for (std::uint32_t y = 0; y < height; ++y) {
    sourceRow_[y] = static_cast<std::uint32_t>(static_cast<std::uint64_t>(y) * kHeight / height);
  }
}

void SixelEncoder::Encode(Pixels pixels, const pc::Palette8& palette, std::uint32_t width,
                          std::uint32_t height, std::uint32_t top, std::uint32_t bottom,
                          std::string& out) {
  bottom = std::min(bottom, height);
  if (width == 0 || height == 0 || top >= bottom) return;
  // The maps are made for the full height even when a strip is drawn, so the strip's rows line up
  // with the image already shown.
  Scale(width, height);
  // Only the colours of the rows drawn.
  std::array<bool, 256> used{};
  const std::uint32_t first = sourceRow_[top];
  const std::uint32_t last = sourceRow_[bottom - 1u];
  for (std::size_t i = static_cast<std::size_t>(first) * kWidth;
       i < static_cast<std::size_t>(last + 1u) * kWidth; ++i) {
    used[pixels[i]] = true;
  }
  // P2 = 1: pixels no sixel sets keep what is there (every one is set here).
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(width, out);
  out += ';';
  AppendNumber(bottom - top, out);
  for (std::uint32_t i = 0; i < 256u; ++i) {
    if (!used[i]) continue;
    out += '#';
    AppendNumber(i, out);
    out += ";2;";
    AppendNumber(SixelPercent(palette[i][0]), out);
    out += ';';
    AppendNumber(SixelPercent(palette[i][1]), out);
    out += ';';
    AppendNumber(SixelPercent(palette[i][2]), out);
  }
  for (std::uint32_t band = top; band < bottom; band += 6u) {
    Band(pixels, band, std::min(6u, bottom - band), out);
  }
  out += "\x1b\\";
}

void SixelEncoder::Band(Pixels pixels, std::uint32_t top, std::uint32_t rows, std::string& out) {
  // The band's distinct source rows, each with the sixel bits it covers.
  std::array<std::uint32_t, 6> source{};
  std::array<std::uint8_t, 6> mask{};
  std::size_t distinct = 0;
  // Source rows never decrease down the picture, so comparing with the last one finds every
  // repeat. At twice the height a band from the top shows rows 0, 0, 1, 1, 2, 2, with masks 3, 12
  // and 48.
  for (std::uint32_t k = 0; k < rows; ++k) {
    const std::uint32_t row = sourceRow_[top + k];
    if (distinct == 0 || source[distinct - 1u] != row) {
      source[distinct] = row;
      mask[distinct] = 0;
      ++distinct;
    }
    mask[distinct - 1u] = static_cast<std::uint8_t>(mask[distinct - 1u] | (1u << k));
  }
  touched_.clear();
  for (std::uint32_t s = 0; s < kWidth; ++s) {
    if (columnStart_[s] == columnStart_[s + 1u]) continue;  // narrower than the source
    for (std::size_t j = 0; j < distinct; ++j) {
      const std::uint8_t color = pixels[source[j] * kWidth + s];
      std::vector<Sixels>& list = byColor_[color];
      if (list.empty()) touched_.push_back(color);
      // Columns are visited in ascending order, so only the last entry can be for this column. The
      // list stays sorted, which keeps the gap start - x below from going negative.
      if (!list.empty() && list.back().column == s) {
        list.back().bits = static_cast<std::uint8_t>(list.back().bits | mask[j]);
      } else {
        list.push_back({static_cast<std::uint16_t>(s), mask[j]});
      }
    }
  }
  for (std::size_t t = 0; t < touched_.size(); ++t) {
    const std::uint8_t color = touched_[t];
    std::vector<Sixels>& list = byColor_[color];
    out += '#';
    AppendNumber(color, out);
    {
      // The inner scope makes Runs flush before the '$' or '-' is appended.
      Runs runs(out);
      std::uint32_t x = 0;
      for (const Sixels& sixels : list) {
        const std::uint32_t start = columnStart_[sixels.column];
        const std::uint32_t end = columnStart_[sixels.column + 1u];
        // '?' is the sixel with no bits set: it steps over columns other colours fill. Bits are
        // added to it, so mask 3 becomes 'B'.
        runs.Add('?', start - x);
        runs.Add(static_cast<char>('?' + sixels.bits), end - start);
        x = end;
      }
    }
    // Band takes an empty list to mean a colour not yet touched, so each list is emptied for the
    // next band.
    list.clear();
    // Back to the band's start for the next colour; down to the next band after the last.
    out += t + 1u < touched_.size() ? '$' : '-';
  }
}

}  // namespace host::term
