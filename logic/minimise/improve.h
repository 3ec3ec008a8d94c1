#pragma once

// Espresso's operations on a cover (Brayton et al.): expand, irredundant and
// reduce, and the loop of the three (internal to the minimiser).

#include "logic/minimise/space.h"

#include <atomic>
#include <vector>

namespace prombin::logic::detail {

// Drops literals while the cube stays inside allowed, each time the one whose
// freed half holds most points of want.
[[nodiscard]] TCube Expand(const TSpace& space, TCube c, const TWords& allowed, const TWords& want);

// Removes cubes whose on points the others cover, the smallest cubes first.
void Irredundant(const TSpace& space, std::vector<TCube>& cubes, const TWords& on);

// Reduce, expand, irredundant, while the cover gets cheaper (at most 16 rounds).
// pool, when given, receives every cube expand made.
void Improve(const TSpace& space, std::vector<TCube>& cubes, const TWords& on,
             const TWords& allowed, const std::atomic<bool>* cancel,
             std::vector<TCube>* pool = nullptr);

}  // namespace prombin::logic::detail
