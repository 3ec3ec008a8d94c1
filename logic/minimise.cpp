#include "logic/minimise.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "logic/minimise_cover.h"

namespace prombin::logic {
namespace {

using TWords = std::vector<std::uint64_t>;

// Within a word of 64 points, the positions where input i (i < 6) is 0.
constexpr std::uint64_t kZero[6] = {0x5555555555555555ULL, 0x3333333333333333ULL,
                                    0x0F0F0F0F0F0F0F0FULL, 0x00FF00FF00FF00FFULL,
                                    0x0000FFFF0000FFFFULL, 0x00000000FFFFFFFFULL};

// A term's cost in the cover: first the term, then its literals (at most 20 x 2^20 in all).
constexpr std::int64_t kTermCost = std::int64_t{1} << 26;

// Bounds of the exact path, in word operations and matrix entries; counted, not
// timed, so a result never depends on the machine.
constexpr int kMaxExactInputs = 17;
constexpr std::int64_t kPrimeWork = std::int64_t{1} << 28;
constexpr std::size_t kMaxPrimes = 200000;
constexpr int kCheapPrimeInputs = 12;
constexpr std::size_t kMaxConsensusStart = 256;
constexpr std::size_t kMaxConsensusPrimes = 2000;
constexpr std::int64_t kConsensusWork = std::int64_t{1} << 24;
constexpr std::int64_t kMaxEntries = std::int64_t{1} << 23;
// The branch and bound's work: more for small functions, which it then mostly
// proves, less past 8 inputs, where the greedy start is already good and time counts.
constexpr std::int64_t kSmallCoverWork = std::int64_t{1} << 21;
constexpr std::int64_t kCoverWork = std::int64_t{1} << 17;

bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

struct TSpace {
  explicit TSpace(int inputs)
      : N(inputs),
        Words(TruthWords(inputs)),
        Valid(inputs >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << inputs)) - 1),
        Full(inputs == 0 ? 0 : static_cast<std::uint32_t>((std::uint64_t{1} << inputs) - 1)) {}

  // The cube's points within any word it touches.
  [[nodiscard]] std::uint64_t WordMask(TCube c) const {
    std::uint64_t mask = Valid;
    for (int i = 0; i < std::min(N, 6); ++i)
      if (c.care >> i & 1) mask &= (c.value >> i & 1) ? ~kZero[i] : kZero[i];
    return mask;
  }

  // f(word, mask) for each word the cube touches, in ascending order, until f returns false.
  template <class F>
  bool ForWords(TCube c, F&& f) const {
    const std::uint64_t mask = WordMask(c);
    const std::size_t high = Words - 1;
    const std::size_t fixed = (c.care >> 6) & high;
    const std::size_t base = (c.value >> 6) & fixed;
    const std::size_t free = high & ~fixed;
    std::size_t sub = 0;
    do {
      if (!f(base | sub, mask)) return false;
      sub = (sub - free) & free;
    } while (sub != 0);
    return true;
  }

  [[nodiscard]] bool Inside(TCube c, const TWords& set) const {
    return ForWords(c, [&](std::size_t w, std::uint64_t m) { return (set[w] & m) == m; });
  }

  [[nodiscard]] bool Meets(TCube c, const TWords& set) const {
    return !ForWords(c, [&](std::size_t w, std::uint64_t m) { return (set[w] & m) == 0; });
  }

  [[nodiscard]] std::int64_t Count(TCube c, const TWords& set) const {
    std::int64_t count = 0;
    ForWords(c, [&](std::size_t w, std::uint64_t m) {
      count += std::popcount(set[w] & m);
      return true;
    });
    return count;
  }

  // dst[x] = src[x ^ (1 << i)].
  void Flip(const std::uint64_t* src, std::uint64_t* dst, int i) const {
    if (i < 6) {
      const unsigned s = 1u << i;
      const std::uint64_t m = kZero[i];
      for (std::size_t w = 0; w < Words; ++w) dst[w] = ((src[w] & m) << s) | ((src[w] >> s) & m);
    } else {
      const std::size_t d = std::size_t{1} << (i - 6);
      for (std::size_t w = 0; w < Words; ++w) dst[w] = src[w ^ d];
    }
  }

  int N;
  std::size_t Words;
  std::uint64_t Valid;
  std::uint32_t Full;
};

// Minato-Morreale: an irredundant sum of products between lower bound l and
// upper bound u, over inputs 0..v-1. Truth tables of v <= 6 inputs in the low
// 2^v bits of a word.
std::uint64_t IsopWord(std::uint64_t l, std::uint64_t u, int v, std::vector<TCube>& out) {
  const std::uint64_t full = v == 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << v)) - 1;
  if (l == 0) return 0;
  if ((u & full) == full) {
    out.push_back({});
    return full;
  }
  const unsigned h = 1u << (v - 1);
  const std::uint64_t low = (std::uint64_t{1} << h) - 1;
  const std::uint64_t l0 = l & low, l1 = (l >> h) & low, u0 = u & low, u1 = (u >> h) & low;
  if (l0 == l1 && u0 == u1) {
    const std::uint64_t r = IsopWord(l0, u0, v - 1, out);
    return r | (r << h);
  }
  const std::uint32_t bit = 1u << (v - 1);
  std::size_t from = out.size();
  const std::uint64_t r0 = IsopWord(l0 & ~u1, u0, v - 1, out);
  for (std::size_t k = from; k < out.size(); ++k) out[k].care |= bit;
  from = out.size();
  const std::uint64_t r1 = IsopWord(l1 & ~u0, u1, v - 1, out);
  for (std::size_t k = from; k < out.size(); ++k) {
    out[k].care |= bit;
    out[k].value |= bit;
  }
  const std::uint64_t rs = IsopWord((l0 & ~r0) | (l1 & ~r1), u0 & u1, v - 1, out);
  return (r0 | rs) | ((r1 | rs) << h);
}

TWords Isop(std::span<const std::uint64_t> l, std::span<const std::uint64_t> u, int v,
            std::vector<TCube>& out) {
  if (v <= 6) return {IsopWord(l[0], u[0], v, out)};
  const std::size_t size = l.size();
  if (std::all_of(l.begin(), l.end(), [](std::uint64_t x) { return x == 0; }))
    return TWords(size, 0);
  if (std::all_of(u.begin(), u.end(), [](std::uint64_t x) { return x == ~std::uint64_t{0}; })) {
    out.push_back({});
    return TWords(size, ~std::uint64_t{0});
  }
  const std::size_t half = size / 2;
  const auto l0 = l.first(half), l1 = l.last(half), u0 = u.first(half), u1 = u.last(half);
  TWords result(size);
  if (std::equal(l0.begin(), l0.end(), l1.begin()) &&
      std::equal(u0.begin(), u0.end(), u1.begin())) {
    const TWords r = Isop(l0, u0, v - 1, out);
    std::copy(r.begin(), r.end(), result.begin());
    std::copy(r.begin(), r.end(), result.begin() + static_cast<std::ptrdiff_t>(half));
    return result;
  }
  const std::uint32_t bit = 1u << (v - 1);
  TWords t(half);
  for (std::size_t w = 0; w < half; ++w) t[w] = l0[w] & ~u1[w];
  std::size_t from = out.size();
  const TWords r0 = Isop(t, u0, v - 1, out);
  for (std::size_t k = from; k < out.size(); ++k) out[k].care |= bit;
  for (std::size_t w = 0; w < half; ++w) t[w] = l1[w] & ~u0[w];
  from = out.size();
  const TWords r1 = Isop(t, u1, v - 1, out);
  for (std::size_t k = from; k < out.size(); ++k) {
    out[k].care |= bit;
    out[k].value |= bit;
  }
  TWords us(half);
  for (std::size_t w = 0; w < half; ++w) {
    t[w] = (l0[w] & ~r0[w]) | (l1[w] & ~r1[w]);
    us[w] = u0[w] & u1[w];
  }
  const TWords rs = Isop(t, us, v - 1, out);
  for (std::size_t w = 0; w < half; ++w) {
    result[w] = r0[w] | rs[w];
    result[half + w] = r1[w] | rs[w];
  }
  return result;
}

// Drops literals while the cube stays inside allowed, each time the one whose
// freed half holds most points of want.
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

int Literals(TCube c) { return std::popcount(c.care); }

// Removes cubes whose on points the others cover, the smallest cubes first.
void Irredundant(const TSpace& space, std::vector<TCube>& cubes, const TWords& on) {
  std::sort(cubes.begin(), cubes.end(), [](TCube a, TCube b) {
    return Literals(a) != Literals(b) ? Literals(a) > Literals(b)
           : a.care != b.care         ? a.care < b.care
                                      : a.value < b.value;
  });
  cubes.erase(std::unique(cubes.begin(), cubes.end()), cubes.end());
  std::vector<std::uint32_t> times(space.Words * 64, 0);
  auto each = [&](TCube c, auto&& f) {
    return space.ForWords(c, [&](std::size_t w, std::uint64_t m) {
      for (std::uint64_t bits = on[w] & m; bits != 0; bits &= bits - 1)
        if (!f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)))) return false;
      return true;
    });
  };
  for (const TCube c : cubes) each(c, [&](std::size_t x) { return ++times[x], true; });
  std::vector<TCube> kept;
  kept.reserve(cubes.size());
  for (const TCube c : cubes) {
    if (each(c, [&](std::size_t x) { return times[x] >= 2; }))
      each(c, [&](std::size_t x) { return --times[x], true; });
    else
      kept.push_back(c);
  }
  cubes = std::move(kept);
}

// Every prime implicant of allowed that meets want, by inputs freed together
// (bit-parallel Quine-McCluskey): level S holds the points whose cube with the
// inputs of S free lies inside allowed. False when over the bounds.
class TPrimes {
 public:
  TPrimes(const TSpace& space, const TWords& allowed, const TWords& want,
          const std::atomic<bool>* cancel)
      : Space(space),
        Want(want),
        Cancel(cancel),
        Levels(static_cast<std::size_t>(space.N) + 1, TWords(space.Words)),
        Scratch(space.Words),
        Covered(space.Words) {
    Levels[0] = allowed;
  }

  bool Run() { return Visit(0, 0, 0); }
  std::vector<TCube> Found;

 private:
  bool Visit(std::size_t level, std::uint32_t freed, int from) {
    const std::size_t words = Space.Words;
    Work += static_cast<std::int64_t>(words) * (Space.N + 1);
    if (Work > kPrimeWork || Cancelled(Cancel)) return false;
    const TWords& in = Levels[level];
    std::fill(Covered.begin(), Covered.end(), 0);
    for (int i = 0; i < Space.N; ++i) {
      if (freed >> i & 1) continue;
      Space.Flip(in.data(), Scratch.data(), i);
      for (std::size_t w = 0; w < words; ++w) Covered[w] |= Scratch[w] & in[w];
    }
    // One point per prime: the one with its free inputs 0.
    const TCube anchor{freed, 0};
    const std::uint32_t care = Space.Full & ~freed;
    const bool ok = Space.ForWords(anchor, [&](std::size_t w, std::uint64_t m) {
      for (std::uint64_t bits = in[w] & ~Covered[w] & m; bits != 0; bits &= bits - 1) {
        const auto x =
            static_cast<std::uint32_t>(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        const TCube prime{care, x};
        if (!Space.Meets(prime, Want)) continue;
        if (Found.size() >= kMaxPrimes) return false;
        Found.push_back(prime);
      }
      return true;
    });
    if (!ok) return false;
    for (int i = from; i < Space.N; ++i) {
      TWords& next = Levels[level + 1];
      Space.Flip(in.data(), next.data(), i);
      std::uint64_t any = 0;
      for (std::size_t w = 0; w < words; ++w) any |= next[w] &= in[w];
      Work += static_cast<std::int64_t>(words);
      if (any != 0 && !Visit(level + 1, freed | (1u << i), i + 1)) return false;
    }
    return true;
  }

  const TSpace& Space;
  const TWords& Want;
  const std::atomic<bool>* Cancel;
  std::vector<TWords> Levels;
  TWords Scratch, Covered;
  std::int64_t Work = 0;
};

// Every prime implicant by iterated consensus from a cover of allowed (Blake):
// cheap when the primes are few, whatever the number of inputs. False when
// there are more than kMaxConsensusPrimes.
bool ConsensusPrimes(std::vector<TCube> cubes, std::vector<TCube>& primes,
                     const std::atomic<bool>* cancel) {
  auto inside = [](TCube a, TCube b) {  // a within b
    return (b.care & ~a.care) == 0 && ((a.value ^ b.value) & b.care) == 0;
  };
  std::vector<char> alive(cubes.size(), 1);
  for (std::size_t i = 0; i < cubes.size(); ++i)
    for (std::size_t j = 0; j < cubes.size() && alive[i]; ++j)
      if (j != i && alive[j] && inside(cubes[i], cubes[j]) && (cubes[i] != cubes[j] || j < i))
        alive[i] = 0;
  std::vector<std::size_t> work;
  for (std::size_t i = 0; i < cubes.size(); ++i)
    if (alive[i]) work.push_back(i);
  std::size_t count = work.size();
  std::int64_t steps = 0;
  while (!work.empty()) {
    const std::size_t i = work.back();
    work.pop_back();
    for (std::size_t j = 0; j < cubes.size() && alive[i]; ++j) {
      if (j == i || !alive[j]) continue;
      const TCube a = cubes[i], b = cubes[j];
      const std::uint32_t clash = a.care & b.care & (a.value ^ b.value);
      if (!std::has_single_bit(clash)) continue;
      const std::uint32_t care = (a.care | b.care) & ~clash;
      const TCube c{care, ((a.value & a.care) | (b.value & b.care)) & care};
      bool absorbed = false;
      for (std::size_t k = 0; k < cubes.size() && !absorbed; ++k)
        absorbed = alive[k] && inside(c, cubes[k]);
      steps += static_cast<std::int64_t>(cubes.size());
      if (absorbed) continue;
      for (std::size_t k = 0; k < cubes.size(); ++k)
        if (alive[k] && inside(cubes[k], c)) {
          alive[k] = 0;
          --count;
        }
      cubes.push_back(c);
      alive.push_back(1);
      work.push_back(cubes.size() - 1);
      if (++count > kMaxConsensusPrimes || steps > kConsensusWork || Cancelled(cancel))
        return false;
    }
  }
  primes.clear();
  for (std::size_t i = 0; i < cubes.size(); ++i)
    if (alive[i]) primes.push_back(cubes[i]);
  return true;
}

std::int64_t Cost(const std::vector<TCube>& cubes) {
  std::int64_t cost = 0;
  for (const TCube c : cubes) cost += kTermCost + Literals(c);
  return cost;
}

// Espresso's loop (Brayton et al.): reduce each cube to the supercube of the
// on points only it covers, expand it again towards the points other cubes
// alone cover (so that they may fall away), drop what became redundant; while
// the cover gets cheaper.
void Improve(const TSpace& space, std::vector<TCube>& cubes, const TWords& on,
             const TWords& allowed, const std::atomic<bool>* cancel,
             std::vector<TCube>* pool = nullptr) {
  std::vector<std::uint32_t> times(space.Words * 64, 0);
  TWords once(space.Words, 0);  // on points covered by exactly one cube
  auto each = [&](TCube c, auto&& f) {
    space.ForWords(c, [&](std::size_t w, std::uint64_t m) {
      for (std::uint64_t bits = on[w] & m; bits != 0; bits &= bits - 1)
        f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
      return true;
    });
  };
  auto setOnce = [&](std::size_t x) {
    const std::uint64_t bit = std::uint64_t{1} << (x % 64);
    once[x / 64] = times[x] == 1 ? once[x / 64] | bit : once[x / 64] & ~bit;
  };
  auto add = [&](TCube c, int delta) {
    each(c, [&](std::size_t x) {
      times[x] = static_cast<std::uint32_t>(static_cast<int>(times[x]) + delta);
      setOnce(x);
    });
  };
  std::int64_t best = Cost(cubes);
  std::vector<TCube> kept = cubes;
  for (int round = 0; round < 16 && !Cancelled(cancel); ++round) {
    std::fill(times.begin(), times.end(), 0);
    for (const TCube c : cubes) each(c, [&](std::size_t x) { ++times[x]; });
    for (std::size_t w = 0; w < space.Words; ++w) once[w] = 0;
    for (std::size_t x = 0; x < times.size(); ++x)
      if (times[x] == 1) once[x / 64] |= std::uint64_t{1} << (x % 64);
    // Reduce, the largest cubes first.
    std::sort(cubes.begin(), cubes.end(), [](TCube a, TCube b) {
      return Literals(a) != Literals(b) ? Literals(a) < Literals(b)
             : a.care != b.care         ? a.care < b.care
                                        : a.value < b.value;
    });
    std::vector<TCube> reduced;
    reduced.reserve(cubes.size());
    for (const TCube c : cubes) {
      std::uint32_t all = ~0u, any = 0;
      bool alone = false;
      each(c, [&](std::size_t x) {
        if (times[x] != 1) return;
        all &= static_cast<std::uint32_t>(x);
        any |= static_cast<std::uint32_t>(x);
        alone = true;
      });
      add(c, -1);
      if (!alone) continue;
      const TCube smaller{space.Full & ~(all ^ any), all & space.Full & ~(all ^ any)};
      add(smaller, +1);
      reduced.push_back(smaller);
    }
    // Expand, the smallest cubes first.
    std::reverse(reduced.begin(), reduced.end());
    for (TCube& c : reduced) {
      add(c, -1);
      c = Expand(space, c, allowed, once);
      if (pool) pool->push_back(c);
      add(c, +1);
    }
    cubes = std::move(reduced);
    Irredundant(space, cubes, on);
    const std::int64_t cost = Cost(cubes);
    if (cost >= best) break;
    best = cost;
    kept = cubes;
  }
  cubes = std::move(kept);
}

// The cheapest cover of the points of rest by candidates (each meeting rest),
// appended to chosen. False when the problem is over the bounds or cancelled.
bool CoverBy(const TSpace& space, const TWords& rest, const std::vector<TCube>& candidates,
             std::int64_t work, const std::atomic<bool>* cancel, std::vector<TCube>& chosen,
             bool& optimal) {
  std::vector<std::int32_t> rowOf(space.Words * 64, -1);
  detail::TCoverProblem problem;
  for (std::size_t w = 0; w < space.Words; ++w)
    for (std::uint64_t bits = rest[w]; bits != 0; bits &= bits - 1)
      rowOf[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))] = problem.rows++;
  std::int64_t entries = 0;
  for (const TCube p : candidates) {
    std::vector<int> rows;
    space.ForWords(p, [&](std::size_t w, std::uint64_t m) {
      for (std::uint64_t bits = rest[w] & m; bits != 0; bits &= bits - 1)
        rows.push_back(rowOf[w * 64 + static_cast<std::size_t>(std::countr_zero(bits))]);
      return true;
    });
    entries += static_cast<std::int64_t>(rows.size());
    if (entries > kMaxEntries) return false;
    problem.columnRows.push_back(std::move(rows));
    problem.cost.push_back(kTermCost + Literals(p));
  }
  const detail::TCoverSolution solution = detail::SolveCover(problem, work, cancel);
  if (solution.columns.empty() && problem.rows > 0) return false;
  for (const int c : solution.columns) chosen.push_back(candidates[c]);
  optimal = solution.optimal;
  return true;
}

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
  TCover result;
  if (!anyOn) {
    result.exact = true;
    return result;
  }
  if (allAllowed) {
    result.cubes.push_back({});
    result.exact = true;
    return result;
  }

  // A first cover of primes, irredundant.
  std::vector<TCube> cubes;
  Isop(onSet, allowed, inputs, cubes);
  for (TCube& c : cubes) c = Expand(space, c, allowed, onSet);
  Irredundant(space, cubes, onSet);

  // A prime is essential when one of its on points has no neighbour in allowed
  // across its literals: no other prime holds that point.
  std::vector<TWords> across(static_cast<std::size_t>(inputs), TWords(space.Words));
  for (int i = 0; i < inputs; ++i) space.Flip(allowed.data(), across[i].data(), i);
  auto essential = [&](TCube c) {
    return !space.ForWords(c, [&](std::size_t w, std::uint64_t m) {
      std::uint64_t alone = onSet[w] & m;
      for (std::uint32_t rest = c.care; rest != 0 && alone != 0; rest &= rest - 1)
        alone &= ~across[std::countr_zero(rest)][w];
      return alone == 0;
    });
  };
  std::vector<TCube> essentials, others;
  for (const TCube c : cubes) (essential(c) ? essentials : others).push_back(c);
  result.cubes = cubes;
  if (others.empty()) {
    result.exact = true;
    return result;
  }
  if (Cancelled(cancel)) return result;

  // The on points the essentials leave.
  TWords rest = onSet;
  for (const TCube c : essentials)
    space.ForWords(c, [&](std::size_t w, std::uint64_t m) { return rest[w] &= ~m, true; });

  // Past the bounds of the exact path: espresso's loop, then the best cover
  // among every prime it met.
  auto heuristic = [&] {
    std::vector<TCube> pool = result.cubes;
    Improve(space, result.cubes, onSet, allowed, cancel, &pool);
    std::sort(pool.begin(), pool.end(), [](TCube a, TCube b) {
      return a.care != b.care ? a.care < b.care : a.value < b.value;
    });
    pool.erase(std::unique(pool.begin(), pool.end()), pool.end());
    std::erase_if(pool, [&](TCube p) { return !space.Meets(p, rest); });
    std::vector<TCube> chosen = essentials;
    bool optimal = false;
    if (!Cancelled(cancel) && CoverBy(space, rest, pool, kCoverWork, cancel, chosen, optimal) &&
        Cost(chosen) < Cost(result.cubes))
      result.cubes = std::move(chosen);
    return result;
  };

  // Every prime that holds one of them. Up to 12 inputs the bit-parallel
  // generation is cheap whatever the function; past that, few primes come by
  // consensus at any size, many small ones bit-parallel.
  std::vector<TCube> found;
  bool haveAll = false;
  if (inputs > kCheapPrimeInputs) {
    std::vector<TCube> whole;
    Isop(allowed, allowed, inputs, whole);
    haveAll =
        whole.size() <= kMaxConsensusStart && ConsensusPrimes(std::move(whole), found, cancel);
    if (haveAll) std::erase_if(found, [&](TCube p) { return !space.Meets(p, rest); });
  }
  if (!haveAll) {
    if (inputs > kMaxExactInputs || Cancelled(cancel)) return heuristic();
    TPrimes primes(space, allowed, rest, cancel);
    if (!primes.Run()) return heuristic();
    found = std::move(primes.Found);
  }

  std::vector<TCube> chosen = essentials;
  bool optimal = false;
  if (!CoverBy(space, rest, found, inputs <= 8 ? kSmallCoverWork : kCoverWork, cancel, chosen,
               optimal))
    return Cancelled(cancel) ? result : heuristic();
  if (Cost(chosen) <= Cost(result.cubes)) {
    result.cubes = std::move(chosen);
    result.exact = optimal;
  }
  // The cover a bounded search leaves is polished by espresso's loop: it moves
  // whole cubes, where the cover search only picks among the primes.
  if (!result.exact) Improve(space, result.cubes, onSet, allowed, cancel);
  return result;
}

}  // namespace prombin::logic
