#pragma once

// A function's first cover and its prime implicants (internal to the minimiser).

#include "logic/minimise/space.h"

#include <atomic>
#include <span>
#include <vector>

namespace prombin::logic::detail {

// Minato-Morreale: an irredundant sum of products between lower bound l and
// upper bound u over inputs 0..v-1, appended to out; returns the points it covers.
TWords Isop(std::span<const std::uint64_t> l, std::span<const std::uint64_t> u, int v,
            std::vector<TCube>& out);

// Every prime implicant of allowed that meets want, by inputs freed together
// (bit-parallel Quine-McCluskey). False when over the bounds or cancelled.
[[nodiscard]] bool BitParallelPrimes(const TSpace& space, const TWords& allowed, const TWords& want,
                                     const std::atomic<bool>* cancel, std::vector<TCube>& primes);

// Every prime implicant by iterated consensus from a cover of allowed (Blake):
// cheap when the primes are few, whatever the number of inputs. False when
// there are more than a few thousand, or cancelled.
[[nodiscard]] bool ConsensusPrimes(std::vector<TCube> cubes, std::vector<TCube>& primes,
                                   const std::atomic<bool>* cancel);

}  // namespace prombin::logic::detail
