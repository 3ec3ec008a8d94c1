#pragma once

// Where each word of the image and each of its bits lie in the bits window:
// words one under another, or grouped into glyphs of a few rows laid side by
// side, so a character ROM reads as its characters. Pure geometry: the view
// paints and hit-tests through it, the tests check it without painting.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>
#include <cstdint>
#include <optional>

struct TBitsMetrics {
  int cell = 14;         // side of one bit's square, and the height of a row
  int addressWidth = 48; // the address column
  int valueWidth = 20;   // the value column
  int margin = 4;        // around the picture and between a row's parts
  int swatchWidth = 0;   // the colour after the value; 0 for none
};

// What lies under a point: a word's row, and the bit's square when there is one.
struct TBitsHit {
  std::int64_t address;
  int bit; // 0 the lowest; -1: the row's address or value, no square
};

class TBitsLayout {
public:
  TBitsLayout() = default;
  // bits: 4 or 8 squares a row; glyphHeight: rows to a glyph, 0 for none;
  // perLine: glyphs side by side (1 without glyphs).
  TBitsLayout(std::int64_t words, int bits, int glyphHeight, int perLine, TBitsMetrics metrics);

  [[nodiscard]] std::int64_t Words() const { return words_; }
  [[nodiscard]] int Bits() const { return bits_; }
  [[nodiscard]] const TBitsMetrics& Metrics() const { return metrics_; }
  // Words from one line of glyphs (or rows) to the next.
  [[nodiscard]] std::int64_t WordsPerLine() const { return std::int64_t{group_} * perLine_; }

  [[nodiscard]] QSize Size() const;
  // The whole row: address, squares, value and colour.
  [[nodiscard]] QRect RowRect(std::int64_t address) const;
  [[nodiscard]] QRect AddressRect(std::int64_t address) const;
  [[nodiscard]] QRect ValueRect(std::int64_t address) const;
  [[nodiscard]] QRect BitRect(std::int64_t address, int bit) const;
  // The colour's square after the value; empty without one.
  [[nodiscard]] QRect SwatchRect(std::int64_t address) const;
  [[nodiscard]] std::optional<TBitsHit> HitAt(QPoint point) const;
  // Words a page of this height moves by: whole lines of glyphs or rows.
  [[nodiscard]] std::int64_t WordsPerPage(int height) const;

  // Calls visit(address) for each row that meets rect, and for no other.
  template <class Visit> void ForEachRow(const QRect& rect, Visit&& visit) const;

private:
  [[nodiscard]] QPoint RowOrigin(std::int64_t address) const;
  [[nodiscard]] int BlockWidth() const;

  std::int64_t words_ = 0;
  int bits_ = 8;
  int group_ = 1;   // rows to a glyph: 1 without glyphs
  int perLine_ = 1; // glyphs side by side
  int rowGap_ = 0;  // between lines of glyphs
  int columnGap_ = 0;
  TBitsMetrics metrics_;
};

template <class Visit> void TBitsLayout::ForEachRow(const QRect& rect, Visit&& visit) const {
  if (words_ == 0 || rect.isEmpty()) return;
  const std::int64_t pitchY = std::int64_t{group_} * metrics_.cell + rowGap_;
  const std::int64_t pitchX = BlockWidth() + columnGap_;
  const std::int64_t top = std::max<std::int64_t>(0, rect.top() - metrics_.margin);
  const std::int64_t bottom = std::int64_t{rect.bottom()} - metrics_.margin;
  const std::int64_t left = std::max<std::int64_t>(0, rect.left() - metrics_.margin);
  const std::int64_t right = std::int64_t{rect.right()} - metrics_.margin;
  if (bottom < 0 || right < 0) return;
  const std::int64_t lines = (words_ + WordsPerLine() - 1) / WordsPerLine();
  const std::int64_t lastLine = std::min(bottom / pitchY, lines - 1);
  const std::int64_t lastColumn = std::min<std::int64_t>(right / pitchX, perLine_ - 1);
  // An area that starts in the gap after a glyph begins with the next one.
  const std::int64_t firstColumn = left / pitchX + (left % pitchX >= BlockWidth() ? 1 : 0);
  for (std::int64_t line = top / pitchY; line <= lastLine; ++line) {
    const std::int64_t y = line * pitchY;
    const std::int64_t firstRow = std::clamp<std::int64_t>((top - y) / metrics_.cell, 0, group_);
    const std::int64_t lastRow =
        std::clamp<std::int64_t>((bottom - y) / metrics_.cell, -1, group_ - 1);
    for (std::int64_t column = firstColumn; column <= lastColumn; ++column) {
      const std::int64_t first = (line * perLine_ + column) * group_;
      for (std::int64_t row = firstRow; row <= lastRow && first + row < words_; ++row)
        visit(first + row);
    }
  }
}
