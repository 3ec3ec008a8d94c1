#include "logic/minimise/improve.h"

#include <algorithm>
#include <bit>

namespace prombin::logic::detail {
namespace {

// How many cubes of a cover hold each on point, and the on points exactly one holds.
class TCounts {
 public:
  TCounts(const TSpace& space, const TWords& on)
      : Space(space), On(on), Times(space.Words * 64, 0), Once(space.Words, 0) {}

  void Recount(const std::vector<TCube>& cubes) {
    std::fill(Times.begin(), Times.end(), 0);
    for (const TCube c : cubes)
      Space.ForPoints(c, On, [&](std::size_t x) { return ++Times[x], true; });
    std::fill(Once.begin(), Once.end(), 0);
    for (std::size_t x = 0; x < Times.size(); ++x)
      if (Times[x] == 1) Once[x / 64] |= std::uint64_t{1} << (x % 64);
  }

  // The cube put into (+1) or taken out of (-1) the cover.
  void Add(TCube c, int delta) {
    Space.ForPoints(c, On, [&](std::size_t x) {
      Times[x] = static_cast<std::uint32_t>(static_cast<int>(Times[x]) + delta);
      const std::uint64_t bit = std::uint64_t{1} << (x % 64);
      Once[x / 64] = Times[x] == 1 ? Once[x / 64] | bit : Once[x / 64] & ~bit;
      return true;
    });
  }

  // The smallest cube that holds the on points of c no other cube holds; false when there are none.
  bool Alone(TCube c, TCube& smallest) const {
    std::uint32_t all = ~0u, any = 0;
    bool alone = false;
    Space.ForPoints(c, On, [&](std::size_t x) {
      if (Times[x] != 1) return true;
      all &= static_cast<std::uint32_t>(x);
      any |= static_cast<std::uint32_t>(x);
      alone = true;
      return true;
    });
    const std::uint32_t care = Space.Full & ~(all ^ any);
    smallest = {care, all & care};
    return alone;
  }

  [[nodiscard]] const TWords& OnlyOnce() const { return Once; }

 private:
  const TSpace& Space;
  const TWords& On;
  std::vector<std::uint32_t> Times;
  TWords Once;
};

// Each cube, the largest first, shrunk to the smallest cube holding the on
// points no other cube holds; a cube that holds none falls away.
void Reduce(std::vector<TCube>& cubes, TCounts& counts) {
  std::sort(cubes.begin(), cubes.end(), [](TCube a, TCube b) {
    return Literals(a) != Literals(b) ? Literals(a) < Literals(b)
           : a.care != b.care         ? a.care < b.care
                                      : a.value < b.value;
  });
  std::vector<TCube> reduced;
  reduced.reserve(cubes.size());
  for (const TCube c : cubes) {
    TCube smaller;
    const bool alone = counts.Alone(c, smaller);
    counts.Add(c, -1);
    if (!alone) continue;
    counts.Add(smaller, +1);
    reduced.push_back(smaller);
  }
  cubes = std::move(reduced);
}

// Each cube, the smallest first, expanded towards the on points other cubes
// alone hold, so that those may fall away.
void ExpandAll(const TSpace& space, std::vector<TCube>& cubes, const TWords& allowed,
               TCounts& counts, std::vector<TCube>* pool) {
  std::reverse(cubes.begin(), cubes.end());
  for (TCube& c : cubes) {
    counts.Add(c, -1);
    c = Expand(space, c, allowed, counts.OnlyOnce());
    if (pool) pool->push_back(c);
    counts.Add(c, +1);
  }
}

}  // namespace

TCube Expand(const TSpace& space, TCube c, const TWords& allowed, const TWords& want) {
  for (;;) {
    int best = -1;
    std::int64_t gain = -1;
    for (std::uint32_t rest = c.care; rest != 0; rest &= rest - 1) {
      const int i = std::countr_zero(rest);
      const TCube half{c.care, c.value ^ (1u << i)};
      if (!space.Inside(half, allowed)) continue;
      const std::int64_t g = space.Count(half, want);
      if (g > gain) {
        gain = g;
        best = i;
      }
    }
    if (best < 0) return c;
    c.care &= ~(1u << best);
    c.value &= ~(1u << best);
  }
}

void Irredundant(const TSpace& space, std::vector<TCube>& cubes, const TWords& on) {
  std::sort(cubes.begin(), cubes.end(), [](TCube a, TCube b) {
    return Literals(a) != Literals(b) ? Literals(a) > Literals(b)
           : a.care != b.care         ? a.care < b.care
                                      : a.value < b.value;
  });
  cubes.erase(std::unique(cubes.begin(), cubes.end()), cubes.end());
  std::vector<std::uint32_t> times(space.Words * 64, 0);
  for (const TCube c : cubes)
    space.ForPoints(c, on, [&](std::size_t x) { return ++times[x], true; });
  std::vector<TCube> kept;
  kept.reserve(cubes.size());
  for (const TCube c : cubes) {
    if (space.ForPoints(c, on, [&](std::size_t x) { return times[x] >= 2; }))
      space.ForPoints(c, on, [&](std::size_t x) { return --times[x], true; });
    else
      kept.push_back(c);
  }
  cubes = std::move(kept);
}

void Improve(const TSpace& space, std::vector<TCube>& cubes, const TWords& on,
             const TWords& allowed, const std::atomic<bool>* cancel, std::vector<TCube>* pool) {
  TCounts counts(space, on);
  std::int64_t best = Cost(cubes);
  std::vector<TCube> kept = cubes;
  for (int round = 0; round < 16 && !Cancelled(cancel); ++round) {
    counts.Recount(cubes);
    Reduce(cubes, counts);
    ExpandAll(space, cubes, allowed, counts, pool);
    Irredundant(space, cubes, on);
    const std::int64_t cost = Cost(cubes);
    if (cost >= best) break;
    best = cost;
    kept = cubes;
  }
  cubes = std::move(kept);
}

}  // namespace prombin::logic::detail
