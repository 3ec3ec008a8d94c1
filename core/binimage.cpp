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
[[gnu::always_inline]] inline bool EncodeWords(std::string_view item, std::uint8_t* out) noexcept {
  if constexpr (!hexword::kLanesInTextOrder) {
    return false;
  } else if (item.size() == 16) {
    const std::uint64_t first = hexword::Load(item.data());
    const std::uint64_t second = hexword::Load(item.data() + 8);
    if (!hexword::AllHex(first) || !hexword::AllHex(second)) return false;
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

// The slow way, pair by pair, finds the first faulty pair for the message.
[[gnu::cold, gnu::noinline]] void EncodePairs(std::string_view item, std::uint8_t* out) {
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

// Writes EncodedSize(item.size()) bytes at out, pair by pair in file order.
// Small enough to sit in the caller's loop: a call for each item, saving
// registers for the slow way, was a third of BuildBinImage.
[[gnu::always_inline]] inline void EncodeInto(std::string_view item, std::uint8_t* out) {
  if (!EncodeWords(item, out)) EncodePairs(item, out);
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
  // One pass: the room is sized as if every item were as long as the first
  // (as they are in a list of one target), grown should a longer one come.
  // Sizing it from all the items first read every item from memory twice:
  // that, not the digits, was most of the time.
  TBinImage image(items.size() * (items.empty() ? 0 : EncodedSize(items.front().size())));
  std::size_t at = 0;
  for (const std::string& item : items) {
    const std::size_t bytes = EncodedSize(item.size());
    if (image.size() - at < bytes) image.resize(std::max(2 * image.size(), at + bytes));
    EncodeInto(item, image.data() + at);
    at += bytes;
  }
  image.resize(at);
  return image;
}

std::string DefaultFileName(TTargetDevice device) {
  return device == TTargetDevice::td4Bits ? "Arquivo_PROM4bits" : "Arquivo_8bits";
}

} // namespace prombin
