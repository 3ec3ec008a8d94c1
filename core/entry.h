#pragma once

// Conversion of the 4-bit entry (one hex digit per word) into its 8-bit text.
// Pure functions over UTF-8 text; lengths and positions count bytes.

#include <cstddef>
#include <string>
#include <string_view>

namespace prombin {

enum class TConversionMode {
  cmFillZero,  // each word becomes the low half of a byte whose high half is 0
  cmReplicate, // each word fills both halves of its byte
};

// The 8-bit text of an entry: every byte doubled (replicate) or prefixed by
// "0" (fill zero). No validation and no change of case.
[[nodiscard]] std::string ExpandEntry(std::string_view entry, TConversionMode mode);

// True exactly when the text is maxLength bytes long.
[[nodiscard]] bool IsComplete(std::string_view text, std::size_t maxLength) noexcept;

} // namespace prombin
