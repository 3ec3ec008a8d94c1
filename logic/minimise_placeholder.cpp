// Stand-in until the real minimiser lands: correct, not minimal.
// Each true point a cube, cubes merged pairwise while two differ in one input.

#include "logic/minimise.h"

#include <algorithm>
#include <set>

namespace prombin::logic {

TCover Minimise(std::span<const std::uint64_t> on, std::span<const std::uint64_t> dc, int inputs,
                const std::atomic<bool>* cancel) {
  (void)dc;
  const std::uint32_t all = inputs >= 32 ? ~0u : (1u << inputs) - 1;
  std::set<std::pair<std::uint32_t, std::uint32_t>> cubes;
  const std::size_t points = std::size_t{1} << inputs;
  for (std::size_t a = 0; a < points; ++a) {
    if ((on[a / 64] >> (a % 64)) & 1) cubes.insert({all, static_cast<std::uint32_t>(a)});
  }
  bool merged = true;
  while (merged && !(cancel && cancel->load())) {
    merged = false;
    for (auto it = cubes.begin(); it != cubes.end() && !merged; ++it) {
      for (int i = 0; i < inputs && !merged; ++i) {
        if (((it->first >> i) & 1) == 0) continue;
        const std::pair<std::uint32_t, std::uint32_t> mate{it->first, it->second ^ (1u << i)};
        if (cubes.count(mate) == 0) continue;
        const std::pair<std::uint32_t, std::uint32_t> joined{it->first & ~(1u << i),
                                                             it->second & ~(1u << i)};
        cubes.erase(mate);
        cubes.erase(it);
        cubes.insert(joined);
        merged = true;
      }
    }
  }
  TCover cover;
  for (const auto& [care, value] : cubes) cover.cubes.push_back({care, value});
  return cover;
}

} // namespace prombin::logic
