#include "core/binimage.h"

#include <array>

namespace prombin {

namespace {

// -1 for every byte that is no hex digit, so one test covers both halves of a pair.
constexpr std::array<std::int8_t, 256> kNibble = [] {
  std::array<std::int8_t, 256> table{};
  table.fill(-1);
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<std::int8_t>(c - '0');
  for (int c = 'A'; c <= 'F'; ++c) table[c] = static_cast<std::int8_t>(c - 'A' + 10);
  for (int c = 'a'; c <= 'f'; ++c) table[c] = static_cast<std::int8_t>(c - 'a' + 10);
  return table;
}();

constexpr std::size_t EncodedSize(std::size_t itemLength) noexcept {
  return itemLength == 16 ? 8 : itemLength == 8 ? 4 : 0;
}

// Writes EncodedSize(item.size()) bytes at out, pair by pair in file order.
void EncodeInto(std::string_view item, std::uint8_t* out) {
  const std::size_t count = EncodedSize(item.size());
  for (std::size_t i = 0; i < count; ++i) {
    const int high = kNibble[static_cast<unsigned char>(item[2 * i])];
    const int low = kNibble[static_cast<unsigned char>(item[2 * i + 1])];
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
  std::size_t total = 0;
  for (const std::string& item : items) {
    total += EncodedSize(item.size());
  }
  TBinImage image(total);
  std::uint8_t* out = image.data();
  for (const std::string& item : items) {
    EncodeInto(item, out);
    out += EncodedSize(item.size());
  }
  return image;
}

std::string DefaultFileName(TTargetDevice device) {
  return device == TTargetDevice::td4Bits ? "Arquivo_PROM4bits" : "Arquivo_8bits";
}

} // namespace prombin
