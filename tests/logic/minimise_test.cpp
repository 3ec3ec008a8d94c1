// The minimiser: every cover checked bit-parallel against its function (all on
// points covered, nothing outside on|dc), exact minima of functions small
// enough to check by hand, and no more terms than espresso on its fixtures.

#include "logic/minimise.h"

#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

using namespace prombin::logic;

namespace {

struct TFunction {
  int inputs = 0;
  std::vector<std::uint64_t> on, dc;
};

// f(a) is '1' (on), '-' (don't care) or '0'.
TFunction Make(int inputs, const std::function<char(std::uint32_t)>& f) {
  TFunction fn{inputs, std::vector<std::uint64_t>(TruthWords(inputs)),
               std::vector<std::uint64_t>(TruthWords(inputs))};
  for (std::uint32_t a = 0; a < (1u << inputs); ++a) {
    const char c = f(a);
    if (c == '1') fn.on[a / 64] |= std::uint64_t{1} << (a % 64);
    if (c == '-') fn.dc[a / 64] |= std::uint64_t{1} << (a % 64);
  }
  return fn;
}

TFunction Random(int inputs, unsigned seed, int onPercent, int dcPercent) {
  std::mt19937 rng(seed);
  return Make(inputs, [&](std::uint32_t) {
    const auto x = static_cast<int>(rng() % 100);
    return x < onPercent ? '1' : x < onPercent + dcPercent ? '-' : '0';
  });
}

// The points of a cube, one word at a time: input i < 6 picks positions within
// the word, inputs from 6 pick words.
std::uint64_t CubeWord(TCube c, std::size_t word, int inputs) {
  const auto high = static_cast<std::uint32_t>(word << 6);
  if (((high ^ c.value) & c.care & ~63u) != 0) return 0;
  std::uint64_t mask = inputs >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << inputs)) - 1;
  for (int i = 0; i < std::min(inputs, 6); ++i) {
    if (!(c.care >> i & 1)) continue;
    std::uint64_t ones = 0;
    for (int p = 0; p < 64; ++p)
      if (p >> i & 1) ones |= std::uint64_t{1} << p;
    mask &= (c.value >> i & 1) ? ones : ~ones;
  }
  return mask;
}

// Empty when the cover is right, else what is wrong.
std::string Check(const TFunction& fn, const TCover& cover) {
  const std::uint32_t all = fn.inputs == 0 ? 0 : (1u << fn.inputs) - 1;
  std::vector<std::uint64_t> covered(fn.on.size(), 0);
  for (const TCube c : cover.cubes) {
    if ((c.care & ~all) != 0 || (c.value & ~c.care) != 0) return "a cube outside the inputs";
    for (std::size_t w = 0; w < fn.on.size(); ++w) {
      const std::uint64_t points = CubeWord(c, w, fn.inputs);
      if ((points & ~(fn.on[w] | fn.dc[w])) != 0) return "an off point covered";
      covered[w] |= points;
    }
  }
  for (std::size_t w = 0; w < fn.on.size(); ++w)
    if ((fn.on[w] & ~covered[w]) != 0) return "an on point left out at word " + std::to_string(w);
  return {};
}

int Literals(const TCover& cover) {
  int literals = 0;
  for (const TCube c : cover.cubes) literals += std::popcount(c.care);
  return literals;
}

bool Parity(std::uint32_t a) { return std::popcount(a) % 2 != 0; }

struct TCorrectCase {
  const char* name;
  std::function<TFunction()> make;
};

class MinimiseCorrect : public testing::TestWithParam<TCorrectCase> {};

TEST_P(MinimiseCorrect, CoversOnAndNothingOff) {
  const TFunction fn = GetParam().make();
  const TCover cover = Minimise(fn.on, fn.dc, fn.inputs);
  EXPECT_EQ(Check(fn, cover), "");
  // With the don't cares read as off, the cover must still hold (on wins over dc).
  const TCover strict = Minimise(fn.on, {}, fn.inputs);
  EXPECT_EQ(Check({fn.inputs, fn.on, std::vector<std::uint64_t>(fn.on.size())}, strict), "");
  // Points both on and don't care are on.
  std::vector<std::uint64_t> both = fn.dc;
  for (std::size_t w = 0; w < both.size(); ++w) both[w] |= fn.on[w];
  EXPECT_EQ(Check(fn, Minimise(fn.on, both, fn.inputs)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Functions, MinimiseCorrect,
    testing::Values(
        TCorrectCase{"Zero0", [] { return Make(0, [](auto) { return '0'; }); }},
        TCorrectCase{"One0", [] { return Make(0, [](auto) { return '1'; }); }},
        TCorrectCase{"Zero9", [] { return Make(9, [](auto) { return '0'; }); }},
        TCorrectCase{"OnlyDontCares", [] { return Make(7, [](auto) { return '-'; }); }},
        TCorrectCase{"OnePoint1",
                     [] { return Make(1, [](auto a) { return a == 1 ? '1' : '0'; }); }},
        TCorrectCase{"OnePoint16",
                     [] { return Make(16, [](auto a) { return a == 0xBEEF ? '1' : '0'; }); }},
        TCorrectCase{"AllButOne20",
                     [] { return Make(20, [](auto a) { return a == 0x5A5A5 ? '0' : '1'; }); }},
        TCorrectCase{"Parity12",
                     [] { return Make(12, [](auto a) { return Parity(a) ? '1' : '0'; }); }},
        TCorrectCase{"ParityWithDc8",
                     [] {
                       return Make(8, [](auto a) {
                         return a % 5 == 0 ? '-' : Parity(a) ? '1' : '0';
                       });
                     }},
        TCorrectCase{"Decoder20",
                     [] {
                       return Make(20, [](auto a) {
                         return (a >> 16) == 0xA || (a & 0xF00F0) == 0x30010 || (a % 4096) == 7
                                    ? '1'
                                    : '0';
                       });
                     }},
        TCorrectCase{"Random3", [] { return Random(3, 1, 50, 0); }},
        TCorrectCase{"Random5Dc", [] { return Random(5, 2, 40, 30); }},
        TCorrectCase{"Random6", [] { return Random(6, 3, 50, 0); }},
        TCorrectCase{"Random7Dc", [] { return Random(7, 4, 30, 40); }},
        TCorrectCase{"Random9", [] { return Random(9, 5, 50, 0); }},
        TCorrectCase{"Random11Dc", [] { return Random(11, 6, 45, 10); }},
        TCorrectCase{"Random13", [] { return Random(13, 7, 50, 0); }},
        TCorrectCase{"Random16Sparse", [] { return Random(16, 8, 3, 1); }},
        TCorrectCase{"Random18", [] { return Random(18, 9, 10, 5); }},
        TCorrectCase{
            "Threshold14",
            [] { return Make(14, [](auto a) { return std::popcount(a) >= 8 ? '1' : '0'; }); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct TExactCase {
  const char* name;
  int inputs;
  std::vector<std::uint32_t> on, dc;
  std::size_t terms;
  int literals;
};

class MinimiseExact : public testing::TestWithParam<TExactCase> {};

// Minima found by trying every set of primes (and by hand for the small ones).
TEST_P(MinimiseExact, FindsAndProvesTheMinimum) {
  const TExactCase& c = GetParam();
  const TFunction fn = Make(c.inputs, [&](std::uint32_t a) {
    return std::find(c.on.begin(), c.on.end(), a) != c.on.end()   ? '1'
           : std::find(c.dc.begin(), c.dc.end(), a) != c.dc.end() ? '-'
                                                                  : '0';
  });
  const TCover cover = Minimise(fn.on, fn.dc, fn.inputs);
  EXPECT_EQ(Check(fn, cover), "");
  EXPECT_EQ(cover.cubes.size(), c.terms);
  EXPECT_EQ(Literals(cover), c.literals);
  EXPECT_TRUE(cover.exact);
}

std::vector<std::uint32_t> ParityPoints(int inputs) {
  std::vector<std::uint32_t> points;
  for (std::uint32_t a = 0; a < (1u << inputs); ++a)
    if (Parity(a)) points.push_back(a);
  return points;
}

INSTANTIATE_TEST_SUITE_P(
    Known, MinimiseExact,
    testing::Values(TExactCase{"Empty", 4, {}, {}, 0, 0},
                    TExactCase{"Tautology", 3, {0, 1, 2, 3, 4, 5, 6, 7}, {}, 1, 0},
                    TExactCase{"DontCaresMakeItOne", 3, {5}, {0, 1, 2, 3, 4, 6, 7}, 1, 0},
                    TExactCase{"Or3", 3, {1, 2, 3, 4, 5, 6, 7}, {}, 3, 3},
                    TExactCase{"Majority3", 3, {3, 5, 6, 7}, {}, 3, 6},
                    TExactCase{"Cyclic3", 3, {0, 1, 2, 5, 6, 7}, {}, 3, 6},
                    TExactCase{"Cyclic4", 4, {0, 4, 5, 7, 10, 11, 13, 15}, {}, 3, 8},
                    TExactCase{"Xnor4", 4, {0, 2, 5, 7, 8, 10, 13, 15}, {}, 2, 4},
                    TExactCase{"Ten4", 4, {0, 1, 2, 5, 6, 7, 8, 9, 10, 14}, {}, 3, 7},
                    TExactCase{"WithDc4", 4, {4, 8, 10, 11, 12, 15}, {9, 14}, 3, 7},
                    TExactCase{"WithDc4b", 4, {2, 3, 7, 9, 11, 13}, {1, 10, 15}, 3, 6},
                    TExactCase{"Parity4", 4, ParityPoints(4), {}, 8, 32},
                    TExactCase{"Parity10", 10, ParityPoints(10), {}, 512, 5120}),
    [](const auto& info) { return std::string(info.param.name); });

// Chip selects over 20 inputs, high except on one or two address blocks: the
// minimum needs no search past the essentials or a small cover problem.
TEST(MinimiseExact, ChipSelects20) {
  const struct {
    std::function<bool(std::uint32_t)> low;
    std::size_t terms;
    int literals;
  } cases[] = {
      {[](std::uint32_t a) { return (a >> 16) == 0x5; }, 4, 4},
      // /(A19 * /A18 + A19 * A18 * A17) = /(A19 * (/A18 + A17)) = /A19 + A18 * /A17.
      {[](std::uint32_t a) { return (a >> 18) == 2 || (a >> 17) == 7; }, 2, 3},
  };
  for (const auto& c : cases) {
    const TFunction fn = Make(20, [&](std::uint32_t a) { return c.low(a) ? '0' : '1'; });
    const TCover cover = Minimise(fn.on, fn.dc, fn.inputs);
    EXPECT_EQ(Check(fn, cover), "");
    EXPECT_EQ(cover.cubes.size(), c.terms);
    EXPECT_EQ(Literals(cover), c.literals);
    EXPECT_TRUE(cover.exact);
  }
}

// PLA files with espresso's term counts for each (see espresso/README).
TEST(MinimiseVsEspresso, NoMoreTermsThanEspresso) {
  const std::string folder = PROMBIN_ESPRESSO_FIXTURES;
  std::ifstream counts(folder + "/counts.txt");
  ASSERT_TRUE(counts) << folder;
  std::string name, minimum;
  std::size_t espresso = 0;
  int files = 0;
  while (counts >> name >> espresso >> minimum) {
    SCOPED_TRACE(name);
    std::ifstream pla(folder + "/" + name + ".pla");
    ASSERT_TRUE(pla);
    TFunction fn;
    std::string line;
    while (std::getline(pla, line)) {
      if (line.rfind(".i ", 0) == 0) {
        fn.inputs = std::stoi(line.substr(3));
        fn.on.assign(TruthWords(fn.inputs), 0);
        fn.dc.assign(TruthWords(fn.inputs), 0);
      } else if (!line.empty() && line[0] != '.') {
        // Inputs 0, 1 or - (any), then the output: 1 on, - don't care.
        std::uint32_t care = 0, value = 0;
        for (int i = 0; i < fn.inputs; ++i) {
          const char c = line[static_cast<std::size_t>(i)];
          if (c != '-') care |= 1u << i;
          if (c == '1') value |= 1u << i;
        }
        auto& set = line.back() == '1' ? fn.on : fn.dc;
        for (std::uint32_t a = 0; a < (1u << fn.inputs); ++a)
          if ((a & care) == value) set[a / 64] |= std::uint64_t{1} << (a % 64);
      }
    }
    const TCover cover = Minimise(fn.on, fn.dc, fn.inputs);
    EXPECT_EQ(Check(fn, cover), "");
    EXPECT_LE(cover.cubes.size(), espresso);
    // espresso -Dexact's minimum, where it has one: never beaten, and met when we say exact.
    if (minimum != "-") {
      EXPECT_GE(cover.cubes.size(), std::stoul(minimum));
      if (cover.exact) {
        EXPECT_EQ(cover.cubes.size(), std::stoul(minimum));
      }
    }
    ++files;
  }
  EXPECT_GE(files, 20);
}

TEST(Minimise, BitsPastTheTableAreIgnored) {
  // Three inputs use the low 8 bits of the word; the rest is not the function's.
  const std::uint64_t on[] = {0xFFFFFFFFFFFFFF01ULL};
  const std::uint64_t dc[] = {0xFF00ULL};
  const TCover cover = Minimise(on, dc, 3);
  ASSERT_EQ(cover.cubes.size(), 1u);
  EXPECT_EQ(cover.cubes[0], (TCube{7, 0}));
  EXPECT_TRUE(cover.exact);
}

TEST(Minimise, RefusesWrongSizes) {
  const std::vector<std::uint64_t> two(2), one(1);
  EXPECT_THROW((void)Minimise(one, {}, -1), std::invalid_argument);
  EXPECT_THROW((void)Minimise(one, {}, 21), std::invalid_argument);
  EXPECT_THROW((void)Minimise(one, {}, 7), std::invalid_argument);
  EXPECT_THROW((void)Minimise(two, one, 7), std::invalid_argument);
  EXPECT_THROW((void)Minimise(two, {}, 6), std::invalid_argument);
}

TEST(Minimise, CancelledStillCorrect) {
  const std::atomic<bool> cancel{true};
  for (const TFunction& fn : {Random(9, 11, 50, 0), Random(14, 12, 50, 5)}) {
    const TCover cover = Minimise(fn.on, fn.dc, fn.inputs, &cancel);
    EXPECT_EQ(Check(fn, cover), "");
    EXPECT_FALSE(cover.exact);
  }
}

TEST(Minimise, CancelledMidwayStillCorrect) {
  // Whenever the flag is seen, the cover must hold.
  const TFunction fn = Random(16, 13, 50, 0);
  std::atomic<bool> cancel{false};
  std::thread stop([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel = true;
  });
  const TCover cover = Minimise(fn.on, fn.dc, fn.inputs, &cancel);
  stop.join();
  EXPECT_EQ(Check(fn, cover), "");
  EXPECT_FALSE(cover.exact);
}

}  // namespace
