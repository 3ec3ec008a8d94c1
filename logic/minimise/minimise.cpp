#include "logic/minimise.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "logic/minimise/cover.h"
#include "logic/minimise/improve.h"
#include "logic/minimise/primes.h"
#include "logic/minimise/space.h"

namespace prombin::logic {
namespace {

using namespace detail;

// Bounds of the exact path, in inputs, cubes and matrix entries; counted, not
// timed, so a result never depends on the machine.
constexpr int kMaxExactInputs = 17;
constexpr int kCheapPrimeInputs = 12;
constexpr std::size_t kMaxConsensusStart = 256;
constexpr std::int64_t kMaxEntries = std::int64_t{1} << 23;
// The branch and bound's work: more for small functions, which it then mostly
// proves, less past 8 inputs, where the greedy start is already good and time counts.
constexpr std::int64_t kSmallCoverWork = std::int64_t{1} << 21;
constexpr std::int64_t kCoverWork = std::int64_t{1} << 17;
// With don't-cares a function has several times the primes (five thousand over
// 12 inputs with a third open), the search over all of them proves nothing, and
// the local searches are what bring the cover to espresso's or below: they get
// more room there (not over the few primes of the heuristic path, where it buys
// nothing).
constexpr std::int64_t kOpenPolish = 32;
constexpr std::int64_t kOpenIterate = 16;

// The cheapest cover of the points of rest by candidates (each meeting rest),
// appended to chosen. False when the problem is over the bounds or cancelled.
bool CoverBy(const TSpace& space, const TWords& rest, const std::vector<TCube>& candidates,
             const detail::TCoverEffort& effort, const std::atomic<bool>* cancel,
             std::vector<TCube>& chosen, bool& optimal) {
  std::vector<std::int32_t> rowOf(space.Words * 64, -1);
  detail::TCoverProblem problem;
  for (std::size_t w = 0; w < space.Words; ++w)
    for (std::uint64_t bits = rest[w]; bits != 0; bits &= bits - 1)
      rowOf[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = problem.rows++;
  std::int64_t entries = 0;
  for (const TCube p : candidates) {
    std::vector<int> rows;
    space.ForPoints(p, rest, [&](std::size_t x) { return rows.push_back(rowOf[x]), true; });
    entries += static_cast<std::int64_t>(rows.size());
    if (entries > kMaxEntries) return false;
    problem.columnRows.push_back(std::move(rows));
    problem.cost.push_back(kTermCost + Literals(p));
  }
  const detail::TCoverSolution solution = detail::SolveCover(problem, effort, cancel);
  if (solution.columns.empty() && problem.rows > 0) return false;
  for (const int c : solution.columns) chosen.push_back(candidates[c]);
  optimal = solution.optimal;
  return true;
}

// One function's minimisation, as espresso orders it: a first cover of primes,
// its essentials apart, then the cover of the rest either exactly (every prime
// and the covering problem) or, past the bounds, by espresso's loop.
class TMinimiser {
 public:
  TMinimiser(const TSpace& space, const TWords& on, const TWords& allowed,
             const std::atomic<bool>* cancel)
      : Space(space), On(on), Allowed(allowed), Cancel(cancel), Open(allowed != on) {}

  TCover Run() {
    Cover.cubes = FirstCover();
    SplitEssentials();
    if (Others.empty()) {
      Cover.exact = true;
      return Cover;
    }
    if (Cancelled(Cancel)) return Cover;
    Rest = OnPointsLeft();
    std::vector<TCube> primes;
    if (!PrimesOfRest(primes)) return Heuristic();
    return Exact(primes);
  }

 private:
  // Minato-Morreale's cover, each cube expanded to a prime, irredundant.
  std::vector<TCube> FirstCover() const {
    std::vector<TCube> cubes;
    Isop(On, Allowed, Space.N, cubes);
    for (TCube& c : cubes) c = Expand(Space, c, Allowed, On);
    Irredundant(Space, cubes, On);
    return cubes;
  }

  // A prime is essential when one of its on points has no neighbour in allowed
  // across its literals: no other prime holds that point.
  void SplitEssentials() {
    std::vector<TWords> across(static_cast<std::size_t>(Space.N), TWords(Space.Words));
    for (int i = 0; i < Space.N; ++i) Space.Flip(Allowed.data(), across[i].data(), i);
    const auto essential = [&](TCube c) {
      return !Space.ForWords(c, [&](std::size_t w, std::uint64_t m) {
        std::uint64_t alone = On[w] & m;
        for (std::uint32_t rest = c.care; rest != 0 && alone != 0; rest &= rest - 1)
          alone &= ~across[std::countr_zero(rest)][w];
        return alone == 0;
      });
    };
    for (const TCube c : Cover.cubes) (essential(c) ? Essentials : Others).push_back(c);
  }

  // The on points the essentials leave.
  TWords OnPointsLeft() const {
    TWords rest = On;
    for (const TCube c : Essentials)
      Space.ForWords(c, [&](std::size_t w, std::uint64_t m) { return rest[w] &= ~m, true; });
    return rest;
  }

  // Every prime that holds a point of Rest. Up to 12 inputs the bit-parallel
  // generation is cheap whatever the function; past that, few primes come by
  // consensus at any size, many small ones bit-parallel. False past the bounds.
  bool PrimesOfRest(std::vector<TCube>& primes) const {
    if (Space.N > kCheapPrimeInputs) {
      std::vector<TCube> whole;
      Isop(Allowed, Allowed, Space.N, whole);
      if (whole.size() <= kMaxConsensusStart && ConsensusPrimes(std::move(whole), primes, Cancel)) {
        std::erase_if(primes, [&](TCube p) { return !Space.Meets(p, Rest); });
        return true;
      }
    }
    if (Space.N > kMaxExactInputs || Cancelled(Cancel)) return false;
    return BitParallelPrimes(Space, Allowed, Rest, Cancel, primes);
  }

  // The essentials and the cheapest cover of the rest by the primes; a cover the
  // search could not prove is polished by espresso's loop, which moves whole
  // cubes where the search only picks among the primes.
  TCover Exact(const std::vector<TCube>& primes) {
    std::vector<TCube> chosen = Essentials;
    bool optimal = false;
    const std::int64_t work = Space.N <= 8 ? kSmallCoverWork : kCoverWork;
    if (!CoverBy(Space, Rest, primes, Effort(work), Cancel, chosen, optimal))
      return Cancelled(Cancel) ? Cover : Heuristic();
    if (Cost(chosen) <= Cost(Cover.cubes)) {
      Cover.cubes = std::move(chosen);
      Cover.exact = optimal;
    }
    if (!Cover.exact) Improve(Space, Cover.cubes, On, Allowed, Cancel);
    return Cover;
  }

  // Past the bounds of the exact path: espresso's loop, then the best cover
  // among every prime it met.
  TCover Heuristic() {
    std::vector<TCube> pool = Cover.cubes;
    Improve(Space, Cover.cubes, On, Allowed, Cancel, &pool);
    std::sort(pool.begin(), pool.end(), [](TCube a, TCube b) {
      return a.care != b.care ? a.care < b.care : a.value < b.value;
    });
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    std::erase_if(pool, [&](TCube p) { return !Space.Meets(p, Rest); });
    std::vector<TCube> chosen = Essentials;
    bool optimal = false;
    if (!Cancelled(Cancel) &&
        CoverBy(Space, Rest, pool, {kCoverWork, kCoverWork, 0}, Cancel, chosen, optimal) &&
        Cost(chosen) < Cost(Cover.cubes))
      Cover.cubes = std::move(chosen);
    return Cover;
  }

  // The cover search's bounds over every prime, for work entries of branch and bound.
  detail::TCoverEffort Effort(std::int64_t work) const {
    if (!Open) return {work, work, 0};
    return {work, kOpenPolish * work, kOpenIterate * work};
  }

  const TSpace& Space;
  const TWords& On;
  const TWords& Allowed;
  const std::atomic<bool>* Cancel;
  const bool Open;  // the function has don't-cares
  TCover Cover;
  std::vector<TCube> Essentials, Others;
  TWords Rest;
};

}  // namespace

TCover Minimise(std::span<const std::uint64_t> on, std::span<const std::uint64_t> dc, int inputs,
                const std::atomic<bool>* cancel) {
  if (inputs < 0 || inputs > kMaxInputs)
    throw std::invalid_argument("Minimise: inputs out of range");
  const TSpace space(inputs);
  if (on.size() != space.Words || (!dc.empty() && dc.size() != space.Words))
    throw std::invalid_argument("Minimise: truth table of the wrong size");
  TWords onSet(space.Words), allowed(space.Words);
  bool anyOn = false, allAllowed = true;
  for (std::size_t w = 0; w < space.Words; ++w) {
    onSet[w] = on[w] & space.Valid;
    allowed[w] = (onSet[w] | (dc.empty() ? 0 : dc[w])) & space.Valid;
    anyOn |= onSet[w] != 0;
    allAllowed &= allowed[w] == space.Valid;
  }
  if (!anyOn) return {{}, true};
  if (allAllowed) return {{TCube{}}, true};
  return TMinimiser(space, onSet, allowed, cancel).Run();
}

}  // namespace prombin::logic
