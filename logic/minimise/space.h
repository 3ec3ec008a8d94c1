#pragma once

// The truth tables the minimiser works on (internal): one bit per input
// combination, 64 to a word, and the cubes walked over them word by word.

#include "logic/minimise.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <vector>

namespace prombin::logic::detail {

using TWords = std::vector<std::uint64_t>;

// Within a word of 64 points, the positions where input i (i < 6) is 0.
inline constexpr std::uint64_t kZero[6] = {0x5555555555555555ULL, 0x3333333333333333ULL,
                                           0x0F0F0F0F0F0F0F0FULL, 0x00FF00FF00FF00FFULL,
                                           0x0000FFFF0000FFFFULL, 0x00000000FFFFFFFFULL};

// A term's cost in a cover: first the term, then its literals (at most 20 x 2^20 in all).
inline constexpr std::int64_t kTermCost = std::int64_t{1} << 26;

inline bool Cancelled(const std::atomic<bool>* cancel) {
  return cancel && cancel->load(std::memory_order_relaxed);
}

inline int Literals(TCube c) { return std::popcount(c.care); }

inline std::int64_t Cost(const std::vector<TCube>& cubes) {
  std::int64_t cost = 0;
  for (const TCube c : cubes) cost += kTermCost + Literals(c);
  return cost;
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

  // f(point) for each point of set inside the cube, in ascending order, until f returns false.
  template <class F>
  bool ForPoints(TCube c, const TWords& set, F&& f) const {
    return ForWords(c, [&](std::size_t w, std::uint64_t m) {
      for (std::uint64_t bits = set[w] & m; bits != 0; bits &= bits - 1)
        if (!f(w * 64 + static_cast<std::size_t>(std::countr_zero(bits)))) return false;
      return true;
    });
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

}  // namespace prombin::logic::detail
