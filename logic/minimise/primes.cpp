#include "logic/minimise/primes.h"

#include <algorithm>
#include <bit>

namespace prombin::logic::detail {
namespace {

// Bounds, in word operations; counted, not timed, so a result never depends on the machine.
constexpr std::int64_t kPrimeWork = std::int64_t{1} << 28;
constexpr std::size_t kMaxPrimes = 200000;
constexpr std::size_t kMaxConsensusPrimes = 2000;
constexpr std::int64_t kConsensusWork = std::int64_t{1} << 24;

// Isop over v <= 6 inputs: the truth tables in the low 2^v bits of a word.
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

// Level S holds the points whose cube with the inputs of S free lies inside allowed.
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

}  // namespace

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

bool BitParallelPrimes(const TSpace& space, const TWords& allowed, const TWords& want,
                       const std::atomic<bool>* cancel, std::vector<TCube>& primes) {
  TPrimes search(space, allowed, want, cancel);
  if (!search.Run()) return false;
  primes = std::move(search.Found);
  return true;
}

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

}  // namespace prombin::logic::detail
