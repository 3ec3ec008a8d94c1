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

// Bounds of each stage, in matrix entries visited (counted, not timed, so a
// result never depends on the machine). The local searches run only on a cover
// the search could not prove; 0 leaves one out.
struct TCoverEffort {
  std::int64_t search = 0;  // the branch and bound
  std::int64_t polish = 0;  // swaps that turn two columns into one
  std::int64_t iterate = 0; // columns dropped and covered again
};

// Greedy first, then branch and bound, then the local searches, each within
// its effort. Every row must be covered by some column.
[[nodiscard]] TCoverSolution SolveCover(const TCoverProblem& problem, const TCoverEffort& effort,
                                        const std::atomic<bool>* cancel);

}  // namespace prombin::logic::detail
