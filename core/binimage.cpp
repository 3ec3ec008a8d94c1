#include "core/binimage.h"

#include "core/hexdigit.h"
#include "core/hexword.h"

#include <algorithm>
#include <cstring>

namespace prombin {

namespace {

constexpr std::size_t EncodedSize(std::size_t itemLength) noexcept {
  return itemLength == 16 ? 8 : itemLength == 8 ? 4 : 0;
}

// An item of 8 or 16 digits, eight at a time: a byte at a time through the
// digit table, 1,000,000 items of 16 took 7.8 ms, most of BuildBinImage.
// false, with nothing written, when a character is no hex digit.
bool EncodeWords(std::string_view item, std::uint8_t* out) noexcept {
  if constexpr (!hexword::kLanesInTextOrder) {
    return false;
  } else if (item.size() == 16) {
    const std::uint64_t first = hexword::Load(item.data());
    const std::uint64_t second = hexword::Load(item.data() + 8);
    if (!(hexword::AllHex(first) & hexword::AllHex(second))) return false;
    const std::uint64_t bytes = hexword::PairBytes(hexword::Nibbles(first)) |
                                std::uint64_t{hexword::PairBytes(hexword::Nibbles(second))} << 32;
    std::memcpy(out, &bytes, 8);
    return true;
  } else if (item.size() == 8) {
    const std::uint64_t word = hexword::Load(item.data());
    if (!hexword::AllHex(word)) return false;
    const std::uint32_t bytes = hexword::PairBytes(hexword::Nibbles(word));
    std::memcpy(out, &bytes, 4);
    return true;
  }
  return EncodedSize(item.size()) == 0;
}

// Writes EncodedSize(item.size()) bytes at out, pair by pair in file order.
void EncodeInto(std::string_view item, std::uint8_t* out) {
  if (EncodeWords(item, out)) return;
  // The slow way finds the first faulty pair for the message.
  const std::size_t count = EncodedSize(item.size());
  for (std::size_t i = 0; i < count; ++i) {
    const int high = HexDigitValue(item[2 * i]);
    const int low = HexDigitValue(item[2 * i + 1]);
    if ((high | low) < 0) {
      throw ConversionError(item.substr(2 * i, 2));
    }
    out[i] = static_cast<std::uint8_t>((high << 4) | low);
  }
}

} // namespace

ConversionError::ConversionError(std::string_view pair)
    : std::runtime_error("\"$" + std::string(pair) + "\" is an invalid integer") {}

TBinImage EncodeItem(std::string_view item) {
  TBinImage bytes(EncodedSize(item.size()));
  EncodeInto(item, bytes.data());
  return bytes;
}

TBinImage BuildBinImage(const TItemList& items) {
  // A block's sizes, then its bytes: the item strings are read from memory
  // once, not once to size the image and again to fill it (they, not the
  // digits, were most of the time). The room reserved is the most the items
  // can need; what they do not need is never touched.
  constexpr std::size_t kBlock = 1024;
  TBinImage image;
  image.reserve(items.size() * 8);
  for (std::size_t first = 0; first < items.size(); first += kBlock) {
    const std::size_t last = std::min(first + kBlock, items.size());
    std::size_t bytes = 0;
    for (std::size_t i = first; i < last; ++i) bytes += EncodedSize(items[i].size());
    std::size_t at = image.size();
    image.resize(at + bytes);
    for (std::size_t i = first; i < last; ++i) {
      EncodeInto(items[i], image.data() + at);
      at += EncodedSize(items[i].size());
    }
  }
  return image;
}

std::string DefaultFileName(TTargetDevice device) {
  return device == TTargetDevice::td4Bits ? "Arquivo_PROM4bits" : "Arquivo_8bits";
}

} // namespace prombin
