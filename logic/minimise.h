#pragma once

// Two-level minimisation of one output given as a whole truth table: a sum of
// products with as few terms as can be found, then as few literals. Small
// cover problems are solved exactly (prime implicants, essentials, branch and
// bound); larger ones by expand / irredundant / reduce. Standard library only.

#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

namespace prombin::logic {

// Inputs a function may have: its truth table then holds 2^20 points.
inline constexpr int kMaxInputs = 20;

// A product term over up to 20 inputs: input i is in the term when bit i of care is set,
// and then must equal bit i of value.
struct TCube {
  std::uint32_t care = 0;
  std::uint32_t value = 0;
  friend bool operator==(const TCube&, const TCube&) = default;
};

struct TCover {
  std::vector<TCube> cubes;
  bool exact = false;  // exact: proven minimum
};

// on: the function's true points, one bit per input combination a (bit a%64 of on[a/64]);
// dc: don't-care points in the same layout, or empty. inputs: 0..20. on and dc have
// max(1, 2^inputs/64) words. cancel (may be null) is polled; when it becomes true the call
// returns early with a cover that is still correct but maybe not minimal (exact=false).
// Returns a cover with the fewest product terms it can find (then fewest literals) that
// covers every on point and no point outside on|dc.
// Throws std::invalid_argument for inputs out of range or spans of the wrong size.
[[nodiscard]] TCover Minimise(std::span<const std::uint64_t> on, std::span<const std::uint64_t> dc,
                              int inputs, const std::atomic<bool>* cancel = nullptr);

// The words a truth table of that many inputs takes: max(1, 2^inputs/64).
[[nodiscard]] constexpr std::size_t TruthWords(int inputs) {
  return inputs <= 6 ? 1 : std::size_t{1} << (inputs - 6);
}

}  // namespace prombin::logic
