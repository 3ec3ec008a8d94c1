#include "core/binimage.h"

#include "core/hexdigit.h"

namespace prombin {

namespace {

constexpr std::size_t EncodedSize(std::size_t itemLength) noexcept {
  return itemLength == 16 ? 8 : itemLength == 8 ? 4 : 0;
}

// Writes EncodedSize(item.size()) bytes at out, pair by pair in file order.
void EncodeInto(std::string_view item, std::uint8_t* out) {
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
