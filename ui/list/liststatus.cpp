#include "ui/list/liststatus.h"

#include "core/binimage.h"
#include "core/hexdigit.h"

#include <QListWidget>

#include <algorithm>
#include <bit>

using namespace prombin;

namespace {

// Bytes of an item in the file, by its length in UTF-8 bytes (the .BIN format).
std::uint8_t ItemSize(std::size_t length) { return length == 16 ? 8 : length == 8 ? 4 : 0; }

QString HexText(std::uint64_t value, int digits) {
  return QString::fromStdString(Hex(value, digits));
}

} // namespace

QString Grouped(std::uint64_t value) {
  QString digits = QString::number(value);
  for (auto at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));
  return digits;
}

// Items are almost always ASCII, decoded from the list's own text without a copy.
std::size_t TListFacts::Encode(const QString& text, std::vector<std::uint8_t>& items,
                               std::uint8_t* out) {
  const auto* chars = reinterpret_cast<const char16_t*>(text.utf16());
  const auto length = static_cast<std::size_t>(text.size());
  if (std::all_of(chars, chars + length, [](char16_t c) { return c < 0x80; })) {
    const std::uint8_t size = ItemSize(length);
    int all = 0;
    for (std::size_t i = 0; i < size; ++i) {
      const int high = kHexDigitValue[chars[2 * i]];
      const int low = kHexDigitValue[chars[2 * i + 1]];
      all |= high | low;
      out[i] = static_cast<std::uint8_t>((high & 0x0F) << 4 | (low & 0x0F));
    }
    if (all < 0) std::fill(out, out + size, std::uint8_t{0});
    items.push_back(static_cast<std::uint8_t>(all < 0 ? size | kNotHex : size));
    return size;
  }
  const std::string utf8 = text.toStdString();
  const std::uint8_t size = ItemSize(utf8.size());
  try {
    const TBinImage encoded = EncodeItem(utf8);
    std::copy(encoded.begin(), encoded.end(), out);
    items.push_back(size);
  } catch (const ConversionError&) {
    std::fill(out, out + size, std::uint8_t{0});
    items.push_back(static_cast<std::uint8_t>(size | kNotHex));
  }
  return size;
}

std::vector<TListFacts::TBlock> TListFacts::Read(const QListWidget& list, int first, int last) {
  std::vector<TBlock> blocks;
  for (int row = first; row <= last;) {
    const int end = std::min(last + 1, row + static_cast<int>(kBlock));
    TBlock& block = blocks.emplace_back();
    block.items.reserve(static_cast<std::size_t>(end - row));
    block.bytes.resize(static_cast<std::size_t>(end - row) * 8); // no item has more
    std::size_t used = 0;
    for (; row < end; ++row) {
      // The text as the item holds it, without converting a copy of it.
      const QVariant text = list.item(row)->data(Qt::DisplayRole);
      std::uint8_t* out = block.bytes.data() + used;
      if (text.metaType() == QMetaType::fromType<QString>()) {
        used += Encode(*static_cast<const QString*>(text.constData()), block.items, out);
      } else {
        used += Encode(text.toString(), block.items, out);
      }
    }
    block.bytes.resize(used);
  }
  return blocks;
}

std::pair<std::size_t, std::size_t> TListFacts::Locate(std::size_t row) const {
  for (std::size_t b = 0; b < blocks_.size(); ++b) {
    if (row < blocks_[b].items.size()) return {b, row};
    row -= blocks_[b].items.size();
  }
  return {blocks_.size() - 1, blocks_.back().items.size()};
}

namespace {

// The items' sizes lie in their low bits, beside the not-hex mark.
std::size_t BytesOf(const std::uint8_t* items, std::size_t count) {
  std::size_t bytes = 0;
  for (std::size_t i = 0; i < count; ++i) bytes += items[i] & 0x0F;
  return bytes;
}

} // namespace

void TListFacts::Split(TBlock& block, std::size_t at, TBlock& tail) {
  if (at >= block.items.size()) return;
  const std::size_t offset = BytesOf(block.items.data(), at);
  tail.items.assign(block.items.begin() + static_cast<std::ptrdiff_t>(at), block.items.end());
  tail.bytes.assign(block.bytes.begin() + static_cast<std::ptrdiff_t>(offset), block.bytes.end());
  block.items.resize(at);
  block.bytes.resize(offset);
  block.dirty = tail.dirty = true;
}

void TListFacts::Append(TBlock& block, const TBlock& more) {
  block.items.insert(block.items.end(), more.items.begin(), more.items.end());
  block.bytes.insert(block.bytes.end(), more.bytes.begin(), more.bytes.end());
  block.dirty = true;
}

void TListFacts::Merge(std::size_t from, std::size_t to) {
  from = from > 0 ? from - 1 : 0; // with the block before, too
  to = std::min(to + 1, blocks_.size());
  for (std::size_t b = to; b-- > from;) {
    if (blocks_[b].items.empty()) {
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b));
      --to;
    }
  }
  for (std::size_t b = from; b + 1 < to;) {
    if (blocks_[b].items.size() + blocks_[b + 1].items.size() <= kBlock) {
      Append(blocks_[b], blocks_[b + 1]);
      blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1);
      --to;
    } else {
      ++b;
    }
  }
}

void TListFacts::Inserted(const QListWidget& list, int first, int last) {
  if (stale_) return;
  due_ = true;
  std::vector<TBlock> fresh = Read(list, first, last);
  count_ += fresh.empty() ? 0 : static_cast<std::size_t>(last + 1 - first);
  if (blocks_.empty()) {
    blocks_ = std::move(fresh);
    return;
  }
  const auto [b, at] = Locate(static_cast<std::size_t>(first));
  TBlock tail;
  Split(blocks_[b], at, tail);
  const std::size_t added = fresh.size();
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b) + 1,
                 std::make_move_iterator(fresh.begin()), std::make_move_iterator(fresh.end()));
  if (!tail.items.empty())
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(b + added) + 1, std::move(tail));
  Merge(b, b + added + 1);
}

void TListFacts::Removed(int first, int last) {
  if (stale_) return;
  due_ = true;
  auto [b, at] = Locate(static_cast<std::size_t>(first));
  auto left = static_cast<std::size_t>(last + 1 - first);
  count_ -= left;
  std::size_t end = b;
  for (; left > 0 && end < blocks_.size(); ++end, at = 0) {
    TBlock& block = blocks_[end];
    const std::size_t count = std::min(left, block.items.size() - at);
    const std::size_t offset = BytesOf(block.items.data(), at);
    const std::size_t bytes = BytesOf(block.items.data() + at, count);
    block.items.erase(block.items.begin() + static_cast<std::ptrdiff_t>(at),
                      block.items.begin() + static_cast<std::ptrdiff_t>(at + count));
    block.bytes.erase(block.bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                      block.bytes.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
    block.dirty = true;
    left -= count;
  }
  Merge(b, end);
}

void TListFacts::SetPadding(std::uint64_t size, std::optional<std::uint8_t> fill) {
  if (size == padSize_ && fill == padFill_) return;
  padSize_ = size;
  padFill_ = fill;
  due_ = true;
}

void TListFacts::Update(const QListWidget& list) {
  if (count_ != static_cast<std::size_t>(list.count())) stale_ = true;
  if (stale_) {
    stale_ = false;
    blocks_ = Read(list, 0, list.count() - 1);
    count_ = static_cast<std::size_t>(list.count());
    due_ = true;
  }
  if (!due_) return;
  due_ = false;
  TImageFacts total; // of no bytes
  badRow_ = -1;
  std::size_t row = 0;
  for (TBlock& block : blocks_) {
    if (block.dirty) {
      block.dirty = false;
      block.facts = ImageFacts(block.bytes.data(), block.bytes.size());
      const auto bad = std::find_if(block.items.begin(), block.items.end(),
                                    [](std::uint8_t item) { return (item & kNotHex) != 0; });
      block.firstBad = bad == block.items.end() ? -1 : static_cast<int>(bad - block.items.begin());
    }
    if (badRow_ < 0 && block.firstBad >= 0) badRow_ = static_cast<int>(row) + block.firstBad;
    total = Joined(total, block.facts);
    row += block.items.size();
  }
  listBytes_ = total.size;
  facts_.reset();
  if (badRow_ >= 0) return;
  // What Generate writes: the image padded to the chip (one that is too large is refused there).
  facts_ = padFill_ && padSize_ > total.size
               ? Joined(total, RepeatedFacts(*padFill_, padSize_ - total.size))
               : total;
}

std::pair<std::uint64_t, std::uint64_t> TListFacts::Bytes(int row) const {
  const auto [b, at] = Locate(static_cast<std::size_t>(row));
  std::uint64_t begin = 0;
  for (std::size_t i = 0; i < b; ++i) begin += blocks_[i].bytes.size();
  const std::uint8_t* items = blocks_[b].items.data();
  return {begin + BytesOf(items, at), items[at] & ~kNotHex};
}

QString TListFacts::Range(int row) const {
  const std::uint64_t size = listBytes_;
  const auto [begin, bytes] = Bytes(row);
  const std::uint64_t end = begin + bytes;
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
  if (selectedRow >= 0 && static_cast<std::size_t>(selectedRow) < count_) {
    const QString range = Range(selectedRow);
    text += QStringLiteral("  item %1: %2")
                .arg(selectedRow + 1)
                .arg(range.isEmpty() ? QStringLiteral("sem bytes") : range);
  }
  return text;
}

QString TListFacts::ItemTip(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= count_) return {};
  const QString range = Range(row);
  return QStringLiteral("Item %1: %2")
      .arg(row + 1)
      .arg(range.isEmpty() ? QStringLiteral("sem bytes") : QStringLiteral("bytes ") + range);
}
