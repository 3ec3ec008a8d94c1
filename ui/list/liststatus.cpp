#include "ui/list/liststatus.h"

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
    std::transform(chars, chars + size, out.begin(),
                   [](char16_t c) { return static_cast<char>(c); });
  } else {
    out = text.toStdString();
  }
}

// 1048576 as "1.048.576".
QString Grouped(std::uint64_t value) {
  QString digits = QString::number(value);
  for (auto at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));
  return digits;
}

QString HexText(std::uint64_t value, int digits) {
  return QString::fromStdString(Hex(value, digits));
}

} // namespace

void TListFacts::Inserted(const QListWidget& list, int first, int last) {
  if (stale_) return;
  due_ = true;
  // Encoded in blocks whose strings keep their room from block to block, so a
  // long paste costs no allocation per item.
  constexpr int kBlock = 4096;
  TItemList block;
  std::vector<std::uint8_t> items;
  TBinImage bytes;
  for (int from = first; from <= last; from += kBlock) {
    const int size = std::min(kBlock, last + 1 - from);
    block.resize(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i)
      Utf8(list.item(from + i)->text(), block[static_cast<std::size_t>(i)]);
    try {
      const TBinImage encoded = BuildBinImage(block);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
      for (const std::string& item : block)
        items.push_back(static_cast<std::uint8_t>(ItemSize(item.size())));
    } catch (const ConversionError&) {
      for (const std::string& item : block) {
        const auto itemSize = static_cast<std::uint8_t>(ItemSize(item.size()));
        try {
          const TBinImage encoded = EncodeItem(item);
          bytes.insert(bytes.end(), encoded.begin(), encoded.end());
          items.push_back(itemSize);
        } catch (const ConversionError&) {
          bytes.insert(bytes.end(), itemSize, 0);
          items.push_back(static_cast<std::uint8_t>(itemSize | kNotHex));
        }
      }
    }
  }
  image_.insert(image_.begin() + static_cast<std::ptrdiff_t>(Offset(first)), bytes.begin(),
                bytes.end());
  items_.insert(items_.begin() + first, items.begin(), items.end());
}

void TListFacts::Removed(int first, int last) {
  if (stale_) return;
  due_ = true;
  const std::size_t begin = Offset(first);
  const std::size_t end = begin + Offset(last + 1) - Offset(first);
  image_.erase(image_.begin() + static_cast<std::ptrdiff_t>(begin),
               image_.begin() + static_cast<std::ptrdiff_t>(end));
  items_.erase(items_.begin() + first, items_.begin() + last + 1);
}

// Counted from the nearer end, so that appending, the usual change, costs nothing.
std::size_t TListFacts::Offset(int row) const {
  const auto at = static_cast<std::size_t>(row);
  std::size_t offset = 0;
  if (at <= items_.size() / 2) {
    for (std::size_t i = 0; i < at; ++i) offset += items_[i] & ~kNotHex;
    return offset;
  }
  for (std::size_t i = at; i < items_.size(); ++i) offset += items_[i] & ~kNotHex;
  return image_.size() - offset;
}

void TListFacts::Update(const QListWidget& list) {
  if (items_.size() != static_cast<std::size_t>(list.count())) stale_ = true;
  if (stale_) {
    stale_ = false;
    items_.clear();
    image_.clear();
    if (list.count() > 0) Inserted(list, 0, list.count() - 1);
    due_ = true;
  }
  if (!due_) return;
  due_ = false;
  ends_.resize(items_.size());
  badRow_ = -1;
  std::uint64_t end = 0;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    end += items_[i] & ~kNotHex;
    ends_[i] = end;
    if ((items_[i] & kNotHex) != 0 && badRow_ < 0) badRow_ = static_cast<int>(i);
  }
  facts_.reset();
  if (badRow_ < 0) facts_ = ImageFacts(image_.data(), image_.size());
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
