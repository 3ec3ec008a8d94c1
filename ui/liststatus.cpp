#include "ui/liststatus.h"

#include "core/binimage.h"

#include <QListWidget>

#include <algorithm>
#include <bit>

using namespace prombin;

namespace {

// Bytes of an item in the file, by its length in UTF-8 bytes (the .BIN format).
std::uint64_t ItemSize(std::size_t length) { return length == 16 ? 8 : length == 8 ? 4 : 0; }

// The item as Generate passes it to the core: its UTF-8 bytes. Items are
// almost always ASCII, copied without allocating.
void Utf8(const QString& text, std::string& out) {
  const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
  const auto size = static_cast<std::size_t>(text.size());
  if (std::all_of(chars, chars + size, [](char16_t c) { return c < 0x80; })) {
    out.resize(size);
    std::transform(chars, chars + size, out.begin(), [](char16_t c) { return static_cast<char>(c); });
  } else {
    out = text.toStdString();
  }
}

// 1048576 as "1.048.576".
QString Grouped(std::uint64_t value) {
  QString digits = QString::number(value);
  for (auto at = digits.size() - 3; at > 0; at -= 3)
    digits.insert(at, QLatin1Char('.'));
  return digits;
}

QString HexText(std::uint64_t value, int digits) {
  return QString::fromStdString(Hex(value, digits));
}

} // namespace

void TListFacts::Compute(const QListWidget& list) {
  const int count = list.count();
  ends_.assign(static_cast<std::size_t>(count), 0);
  facts_.reset();
  badRow_ = -1;

  // Built in blocks whose strings keep their room from block to block, so a
  // long list costs no allocation per item.
  constexpr int kBlock = 4096;
  TItemList block;
  TBinImage image;
  std::uint64_t end = 0;
  for (int first = 0; first < count; first += kBlock) {
    const int size = std::min(kBlock, count - first);
    block.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) {
      std::string& item = block[static_cast<std::size_t>(i)];
      Utf8(list.item(first + i)->text(), item);
      end += ItemSize(item.size());
      ends_[static_cast<std::size_t>(first + i)] = end;
    }
    if (badRow_ >= 0) continue;
    try {
      const TBinImage bytes = BuildBinImage(block);
      image.insert(image.end(), bytes.begin(), bytes.end());
    } catch (const ConversionError&) {
      for (int i = 0; i < size && badRow_ < 0; ++i) {
        try {
          (void)EncodeItem(block[static_cast<std::size_t>(i)]);
        } catch (const ConversionError&) {
          badRow_ = first + i;
        }
      }
      TBinImage().swap(image);
    }
  }
  if (badRow_ < 0) facts_ = ImageFacts(image.data(), image.size());
}

QString TListFacts::Range(int row) const {
  const std::uint64_t size = ends_.back();
  const std::uint64_t end = ends_[static_cast<std::size_t>(row)];
  const std::uint64_t begin = row == 0 ? 0 : ends_[static_cast<std::size_t>(row) - 1];
  if (begin == end) return {};
  // Both ends as wide as the image's last offset, at least four digits.
  const int digits = std::max(4, static_cast<int>(std::bit_width(size - 1) + 3) / 4);
  return HexText(begin, digits) + QLatin1Char('-') + HexText(end - 1, digits);
}

QString TListFacts::StatusText(int selectedRow) const {
  QString text;
  if (facts_) {
    text = QStringLiteral("%1 bytes  soma %2  CRC-32 %3")
               .arg(Grouped(facts_->size), HexText(facts_->sum16, 4), HexText(facts_->crc32, 8));
  } else {
    text = QStringLiteral("Item %1 não é hexadecimal: sem soma nem CRC-32").arg(badRow_ + 1);
  }
  if (selectedRow >= 0 && static_cast<std::size_t>(selectedRow) < ends_.size()) {
    const QString range = Range(selectedRow);
    text += QStringLiteral("  item %1: %2")
                .arg(selectedRow + 1)
                .arg(range.isEmpty() ? QStringLiteral("sem bytes") : range);
  }
  return text;
}

QString TListFacts::ItemTip(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= ends_.size()) return {};
  const QString range = Range(row);
  return QStringLiteral("Item %1: %2")
      .arg(row + 1)
      .arg(range.isEmpty() ? QStringLiteral("sem bytes") : QStringLiteral("bytes ") + range);
}
