// Stand-in until the real minimiser lands: correct, not minimal. Each true
// point not yet covered grows, one input at a time, while its cube stays
// within on|dc; the cubes found are the cover.

#include "logic/minimise.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace prombin::logic {

namespace {

constexpr std::uint64_t kLowLines[6] = {
    0xAAAAAAAAAAAAAAAA, 0xCCCCCCCCCCCCCCCC, 0xF0F0F0F0F0F0F0F0,
    0xFF00FF00FF00FF00, 0xFFFF0000FFFF0000, 0xFFFFFFFF00000000,
};

// Calls visit(word, mask) for the words and bits of a cube.
template <typename Visit>
bool EachWord(const TCube& cube, int inputs, Visit visit) {
  std::uint64_t low = inputs >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << inputs)) - 1;
  for (int i = 0; i < std::min(inputs, 6); ++i) {
    if ((cube.care >> i) & 1) low &= (cube.value >> i) & 1 ? kLowLines[i] : ~kLowLines[i];
  }
  if (inputs <= 6) return visit(std::size_t{0}, low);
  const std::size_t all = (std::size_t{1} << (inputs - 6)) - 1;
  const std::size_t care = (cube.care >> 6) & all;
  const std::size_t value = (cube.value >> 6) & care;
  const std::size_t free = ~care & all;
  std::size_t sub = 0;
  do {
    if (!visit(value | sub, low)) return false;
    sub = (sub - free) & free;
  } while (sub != 0);
  return true;
}

} // namespace

TCover Minimise(std::span<const std::uint64_t> on, std::span<const std::uint64_t> dc, int inputs,
                const std::atomic<bool>* cancel) {
  const std::size_t words = on.size();
  std::vector<std::uint64_t> allowed(on.begin(), on.end());
  for (std::size_t w = 0; w < dc.size(); ++w) allowed[w] |= dc[w];
  std::vector<std::uint64_t> left(on.begin(), on.end());
  const std::uint32_t full = inputs >= 32 ? ~0u : (1u << inputs) - 1;
  TCover cover;
  for (std::size_t w = 0; w < words; ++w) {
    while (left[w] != 0) {
      const int bit = std::countr_zero(left[w]);
      TCube cube{full, static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(bit))};
      const bool stop = cancel != nullptr && cancel->load();
      for (int i = inputs - 1; i >= 0 && !stop; --i) {
        const TCube wider{cube.care & ~(1u << i), cube.value & ~(1u << i)};
        if (EachWord(wider, inputs, [&](std::size_t at, std::uint64_t mask) {
              return (allowed[at] & mask) == mask;
            })) {
          cube = wider;
        }
      }
      cube.value &= cube.care;
      EachWord(cube, inputs, [&](std::size_t at, std::uint64_t mask) {
        left[at] &= ~mask;
        return true;
      });
      cover.cubes.push_back(cube);
    }
  }
  return cover;
}

} // namespace prombin::logic
