#pragma once

// Local searches on a cover the bounded cover search could not prove
// (internal to the minimiser): each replaces best by any cheaper cover it
// finds within work, a count of matrix entries visited.

#include "logic/minimise/cover.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace prombin::logic::detail {

using TRows = std::vector<std::vector<int>>;  // each row's columns (global ids), ascending

[[nodiscard]] TRows RowsOf(const TCoverProblem& problem);

// Swaps of a column for one outside the cover that make another redundant,
// with a few sideways swaps between.
void Polish(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel,
            std::vector<int>& best, std::int64_t& bestCost);

// Iterated greedy: a third of the cover dropped at random (a fixed seed), its
// rows covered again greedily, redundant columns taken out; kept when it has no
// more columns.
void Iterate(const TCoverProblem& problem, std::int64_t work, const std::atomic<bool>* cancel,
             std::vector<int>& best, std::int64_t& bestCost);

}  // namespace prombin::logic::detail
