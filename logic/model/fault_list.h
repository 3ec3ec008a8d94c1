#pragma once

// The faults of one text: the first kMaxFaults kept, all counted; and how a
// fault names a character (internal).

#include "core/hexdigit.h"
#include "logic/logic.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace prombin::logic::detail {

// A character as a fault names it: 'x', or "o byte 0x07" for a control byte,
// which would not show; character is one UTF-8 character, its bytes.
[[nodiscard]] inline std::string Shown(std::string_view character) {
  const auto byte = static_cast<unsigned char>(character[0]);
  if (character.size() > 1 || (byte >= 0x21 && byte < 0x7F)) {
    return "'" + std::string(character) + "'";
  }
  return std::string("o byte 0x") + kHexDigits[byte >> 4] + kHexDigits[byte & 0xF];
}
[[nodiscard]] inline std::string Shown(char c) { return Shown(std::string_view(&c, 1)); }

class TFaultList {
public:
  void Add(std::size_t line, std::size_t column, std::string message) {
    ++count_;
    if (kept_.size() < kMaxFaults) kept_.push_back({line, column, std::move(message)});
  }
  [[nodiscard]] std::size_t Count() const { return count_; }
  // In text order, whole-text faults (line 0) last.
  [[nodiscard]] std::vector<TFault> Take() {
    std::stable_sort(kept_.begin(), kept_.end(), [](const TFault& a, const TFault& b) {
      if ((a.line == 0) != (b.line == 0)) return b.line == 0;
      return a.line < b.line || (a.line == b.line && a.column < b.column);
    });
    return std::move(kept_);
  }

private:
  std::vector<TFault> kept_;
  std::size_t count_ = 0;
};

} // namespace prombin::logic::detail
