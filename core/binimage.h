#pragma once

// The item list and the raw .BIN image made from it: no header, the bytes of
// each item in list order, each pair of hex characters one byte.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace prombin {

enum class TTargetDevice { td4Bits, td8Bits };

// Item strings in the order they were added, stored as the field held them.
using TItemList = std::vector<std::string>;
using TBinImage = std::vector<std::uint8_t>;

// A pair of characters that is no two-digit hex number. The message quotes the
// pair with its "$" mark: "$7G" is an invalid integer
class ConversionError : public std::runtime_error {
public:
  explicit ConversionError(std::string_view pair);
};

// Bytes of one item: 8 for 16 characters, 4 for 8, none for any other length.
// Throws ConversionError at the first pair that is not hex.
[[nodiscard]] TBinImage EncodeItem(std::string_view item);

// All items encoded in list order. Returns the whole image or throws; never a part.
[[nodiscard]] TBinImage BuildBinImage(const TItemList& items);

// The name the save dialog proposes, without extension.
[[nodiscard]] std::string DefaultFileName(TTargetDevice device);

} // namespace prombin
