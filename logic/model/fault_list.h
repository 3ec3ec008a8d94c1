#pragma once

// The faults of one text: the first kMaxFaults kept, all counted (internal).

#include "logic/logic.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace prombin::logic::detail {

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
