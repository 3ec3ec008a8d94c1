/*
 * Stateless text helpers: one widens an entry to two characters per byte, the other compares byte
 * lengths.
 */
#include "core/entry.h"

namespace prombin {

std::string ExpandEntry(std::string_view entry, TConversionMode mode) {
  // Starting from all '0' leaves the high digits ready for fill zero: "1A" gives "010A",
  // replicated "11AA".
  std::string result(entry.size() * 2, '0');
  const bool replicate = mode == TConversionMode::cmReplicate;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (replicate) {
      result[2 * i] = entry[i];
    }
    result[2 * i + 1] = entry[i];
  }
  return result;
}

bool IsComplete(std::string_view text, std::size_t maxLength) noexcept {
  return text.size() == maxLength;
}

} // namespace prombin
