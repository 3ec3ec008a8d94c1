#pragma once

// $INCLUDE lines replaced by the files they name, before a text is read, and
// each line of the whole traced back to its file and line (internal).

#include "logic/logic.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace prombin::logic::detail {

// Bounds: files inside files, and the whole text with every file in it.
inline constexpr int kMaxIncludeDepth = 8;
inline constexpr std::size_t kMaxIncludedBytes = std::size_t{16} << 20;

struct TIncluded {
  std::string text;                // the whole, each $INCLUDE line replaced by its file
  std::vector<std::string> files;  // files[0] the text's own ("" when it has no name)
  std::vector<std::uint32_t> fileOf, lineOf; // per line of text (from 0): its file and line
  std::vector<TFault> faults;      // at the $INCLUDE lines, in their files
};

// False when text holds no $INCLUDE line (it is read as it is).
[[nodiscard]] bool ExpandIncludes(std::string_view text, const TIncludes* includes, TIncluded& whole);

// A fault or note at a line of the whole, moved to its file and line there.
void TraceBack(const TIncluded& whole, TFault& fault);

} // namespace prombin::logic::detail
