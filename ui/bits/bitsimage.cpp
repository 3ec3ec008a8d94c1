#include "ui/bits/bitsimage.h"

#include "ui/chip/chipchoice.h"

#include "core/hexdigit.h"

#include <QListWidget>

#include <algorithm>

namespace {

std::int64_t EncodedSize(qsizetype length) { return length == 16 ? 8 : length == 8 ? 4 : 0; }

int Digit(QChar c) {
  return c.unicode() < 128 ? prombin::HexDigitValue(static_cast<char>(c.unicode())) : -1;
}

} // namespace

void TBitsImage::Rebuild(const QListWidget& list, const TChipChoice& chip) {
  const int count = list.count();
  std::vector<QString> texts(Index(count));
  starts_.assign(Index(count) + 1, 0);
  std::int64_t size = 0;
  for (int row = 0; row < count; ++row) {
    texts[Index(row)] = list.item(row)->text();
    starts_[Index(row)] = size;
    size += EncodedSize(texts[Index(row)].size());
  }
  starts_[Index(count)] = size;
  const std::int64_t padded =
      chip.Device() != nullptr && chip.Blank()
          ? std::max<std::int64_t>(size, static_cast<std::int64_t>(chip.Size()))
          : size;
  bytes_.assign(Index(padded), chip.Blank().value_or(0));
  unknown_.clear();
  hex_.assign(Index(count), true);
  for (int row = 0; row < count; ++row)
    hex_[Index(row)] = Decode(texts[Index(row)], starts_[Index(row)]);
  fourBit_ = chip.FourBit();
}

bool TBitsImage::Patch(const QListWidget& list, int first, int last) {
  for (int row = first; row <= last; ++row) {
    if (EncodedSize(list.item(row)->text().size()) != ItemBytes(row)) return false;
  }
  for (int row = first; row <= last; ++row)
    hex_[Index(row)] = Decode(list.item(row)->text(), ItemStart(row));
  return true;
}

bool TBitsImage::Decode(const QString& text, std::int64_t start) {
  const std::int64_t count = EncodedSize(text.size());
  bool hex = true;
  for (std::int64_t i = 0; i < count; ++i) {
    const int high = Digit(text[2 * i]);
    const int low = Digit(text[2 * i + 1]);
    const bool known = (high | low) >= 0;
    bytes_[Index(start + i)] = known ? static_cast<std::uint8_t>((high << 4) | low) : 0;
    if (!known && unknown_.empty()) unknown_.resize(bytes_.size());
    if (!unknown_.empty()) unknown_[Index(start + i)] = !known;
    hex = hex && known;
  }
  return hex;
}

bool TBitsImage::Known(std::int64_t address) const {
  return unknown_.empty() || !unknown_[Index(address)];
}

int TBitsImage::ItemAt(std::int64_t address) const {
  if (address < 0 || address >= starts_.back()) return -1;
  // The last item starting at or before the address: items of no bytes start where the next does.
  const auto after = std::upper_bound(starts_.begin(), starts_.end() - 1, address);
  return static_cast<int>(after - starts_.begin()) - 1;
}

std::int64_t TBitsImage::ItemBytes(int row) const {
  return starts_[Index(row) + 1] - starts_[Index(row)];
}

QString TBitsImage::TextWith(int row, std::int64_t address, std::uint8_t value) const {
  const std::int64_t start = ItemStart(row);
  const std::int64_t count = ItemBytes(row);
  QString text(static_cast<qsizetype>(count * 2), Qt::Uninitialized);
  for (std::int64_t i = 0; i < count; ++i) {
    const std::uint8_t byte = start + i == address ? value : bytes_[Index(start + i)];
    text[2 * i] = QLatin1Char(prombin::kHexDigits[byte >> 4]);
    text[2 * i + 1] = QLatin1Char(prombin::kHexDigits[byte & 0x0F]);
  }
  return text;
}
