#include "ui/bits/bitslayout.h"

#include <algorithm>
#include <limits>

namespace {

int Clamped(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

TBitsLayout::TBitsLayout(std::int64_t words, int bits, int glyphHeight, int perLine,
                         TBitsMetrics metrics)
    : words_(std::max<std::int64_t>(0, words)), bits_(bits),
      group_(glyphHeight > 0 ? glyphHeight : 1),
      perLine_(glyphHeight > 0 ? std::max(1, perLine) : 1),
      rowGap_(glyphHeight > 0 ? std::max(4, metrics.cell / 2) : 0),
      columnGap_(glyphHeight > 0 ? metrics.cell : 0), metrics_(metrics) {}

int TBitsLayout::BlockWidth() const {
  const int swatch = metrics_.swatchWidth > 0 ? metrics_.margin + metrics_.swatchWidth : 0;
  return metrics_.addressWidth + metrics_.margin + bits_ * metrics_.cell + metrics_.margin +
         metrics_.valueWidth + swatch;
}

QSize TBitsLayout::Size() const {
  const std::int64_t lines = (words_ + WordsPerLine() - 1) / WordsPerLine();
  const std::int64_t height =
      lines == 0 ? 0 : lines * (std::int64_t{group_} * metrics_.cell + rowGap_) - rowGap_;
  const std::int64_t width = std::int64_t{perLine_} * (BlockWidth() + columnGap_) - columnGap_;
  return {Clamped(width + 2 * metrics_.margin), Clamped(height + 2 * metrics_.margin)};
}

QPoint TBitsLayout::RowOrigin(std::int64_t address) const {
  const std::int64_t glyph = address / group_;
  const std::int64_t line = glyph / perLine_;
  const std::int64_t column = glyph % perLine_;
  const std::int64_t x = metrics_.margin + column * (BlockWidth() + columnGap_);
  const std::int64_t y = metrics_.margin + line * (std::int64_t{group_} * metrics_.cell + rowGap_) +
                         (address % group_) * metrics_.cell;
  return {Clamped(x), Clamped(y)};
}

QRect TBitsLayout::RowRect(std::int64_t address) const {
  return {RowOrigin(address), QSize(BlockWidth(), metrics_.cell)};
}

QRect TBitsLayout::AddressRect(std::int64_t address) const {
  return {RowOrigin(address), QSize(metrics_.addressWidth, metrics_.cell)};
}

QRect TBitsLayout::ValueRect(std::int64_t address) const {
  const QPoint origin = RowOrigin(address);
  return {origin.x() + metrics_.addressWidth + metrics_.margin + bits_ * metrics_.cell +
              metrics_.margin,
          origin.y(), metrics_.valueWidth, metrics_.cell};
}

QRect TBitsLayout::SwatchRect(std::int64_t address) const {
  if (metrics_.swatchWidth <= 0) return {};
  const QPoint origin = RowOrigin(address);
  return {origin.x() + BlockWidth() - metrics_.swatchWidth, origin.y(), metrics_.swatchWidth,
          metrics_.cell};
}

QRect TBitsLayout::BitRect(std::int64_t address, int bit) const {
  const QPoint origin = RowOrigin(address);
  const int left = origin.x() + metrics_.addressWidth + metrics_.margin +
                   (bits_ - 1 - bit) * metrics_.cell; // the highest bit on the left
  return {left, origin.y(), metrics_.cell, metrics_.cell};
}

std::optional<TBitsHit> TBitsLayout::HitAt(QPoint point) const {
  const std::int64_t x = std::int64_t{point.x()} - metrics_.margin;
  const std::int64_t y = std::int64_t{point.y()} - metrics_.margin;
  if (x < 0 || y < 0) return std::nullopt;
  const std::int64_t pitchY = std::int64_t{group_} * metrics_.cell + rowGap_;
  const std::int64_t pitchX = BlockWidth() + columnGap_;
  const std::int64_t inLine = y % pitchY;
  const std::int64_t column = x / pitchX;
  const std::int64_t inBlock = x % pitchX;
  if (inLine >= std::int64_t{group_} * metrics_.cell || column >= perLine_ ||
      inBlock >= BlockWidth())
    return std::nullopt; // a gap
  const std::int64_t address = ((y / pitchY) * perLine_ + column) * group_ + inLine / metrics_.cell;
  if (address >= words_) return std::nullopt;
  const std::int64_t square = inBlock - metrics_.addressWidth - metrics_.margin;
  const int bit = square >= 0 && square < std::int64_t{bits_} * metrics_.cell
                      ? bits_ - 1 - static_cast<int>(square / metrics_.cell)
                      : -1;
  return TBitsHit{address, bit};
}

std::int64_t TBitsLayout::WordsPerPage(int height) const {
  const int pitchY = group_ * metrics_.cell + rowGap_;
  return std::max(1, height / pitchY) * WordsPerLine();
}
