#pragma once

// The unate covering problem under the minimiser's exact path: pick the
// cheapest set of columns (prime implicants) that covers every row (on point).

#include <atomic>
#include <cstdint>
#include <vector>

namespace prombin::logic::detail {

struct TCoverProblem {
  int rows = 0;
  std::vector<std::vector<int>> columnRows;  // each column's rows, ascending
  std::vector<std::int64_t> cost;            // each column's cost, > 0
};

struct TCoverSolution {
  std::vector<int> columns;
  std::int64_t cost = 0;
  bool optimal = false;  // the search ran to its end
};

// Greedy first, then branch and bound within work (a count of matrix entries
// visited, so the result does not depend on the machine). Every row must be
// covered by some column.
[[nodiscard]] TCoverSolution SolveCover(const TCoverProblem& problem, std::int64_t work,
                                        const std::atomic<bool>* cancel);

}  // namespace prombin::logic::detail
