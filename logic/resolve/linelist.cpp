/*
 * Translates between a number written for a list of lines and the levels of those lines. A line's
 * weight is its bit in the number, while its position in the list is its bit in a cube or point,
 * and an inverted line flips the level in both directions. Numbers and ranges become cubes, and
 * points become numbers again for display; the functions that can fail return a message, empty on
 * success. Cubes are then tested against sets that hold one bit a point, 64 to a word.
 */
#include "logic/resolve/linelist.h"

#include "core/hexdigit.h"
#include "logic/model/program.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <set>

namespace prombin::logic::detail {

namespace {

bool Positional(const TLineList& list) {
  const std::size_t n = list.lines.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (list.lines[i].weight != static_cast<int>(n - 1 - i)) return false;
  }
  return true;
}

std::uint64_t Taken(const TLineList& list) {
  std::uint64_t taken = 0;
  for (const TListLine& line : list.lines) taken |= std::uint64_t{1} << line.weight;
  return taken;
}

std::string TooWide(const TLineList& list, const std::string& text) {
  // An empty list counts as positional, so min_element below has at least one line to point to.
  if (Positional(list)) {
    return "o valor " + text + " não cabe em " + list.text + ", de " +
           std::to_string(list.lines.size()) + " bits";
  }
  const auto lowest = std::min_element(list.lines.begin(), list.lines.end(),
                                       [](const TListLine& a, const TListLine& b) {
                                         return a.weight < b.weight;
                                       });
  return "o valor " + text + " não cabe em " + list.text +
         " (cada nome leva o bit do seu número: " + lowest->name + " é o bit " +
         std::to_string(lowest->weight) + ")";
}

// The low lines' masks within one word.
std::uint64_t LowMask(const TCube& cube, std::size_t lines) {
  std::uint64_t low = LastWordMask(static_cast<int>(lines));
  for (int i = 0; i < std::min<int>(static_cast<int>(lines), 6); ++i) {
    if (((cube.care >> i) & 1) == 0) continue;
    std::uint64_t column;
    LineColumn(i, 0, 1, &column);
    low &= (cube.value >> i) & 1 ? column : ~column;
  }
  return low;
}

// Calls visit(word, mask) for each word the cube reaches, until visit says stop.
template <typename TVisit>
void EachWord(const TCube& cube, std::size_t lines, TVisit visit) {
  const std::uint64_t low = LowMask(cube, lines);
  if (lines <= 6) {
    (void)visit(std::size_t{0}, low);
    return;
  }
  const std::size_t all = (std::size_t{1} << (lines - 6)) - 1;
  const std::size_t care = (cube.care >> 6) & all;
  const std::size_t value = (cube.value >> 6) & care;
  const std::size_t free = ~care & all;
  std::size_t sub = 0;
  do {
    if (!visit(value | sub, low)) return;
    // Steps to the next higher subset of the free bits, wrapping to 0 after the last. With free
    // 101, sub runs 000, 001, 100, 101 and stops; with nothing free there is a single visit.
    sub = (sub - free) & free;
  } while (sub != 0);
}

} // namespace

// The names' own trailing numbers are the weights only if each name has one, at most 31 and
// without repeats: A2, A0 give 2, 0. Otherwise all fall back to position, so A2, CLK give 1, 0,
// and mixed tells that a number was seen but not followed.
std::vector<int> Weights(const std::vector<std::string>& names, bool& mixed) {
  std::vector<int> weights;
  std::set<int> seen;
  bool some = false;
  for (const std::string& name : names) {
    const std::string_view base = std::string_view(name).substr(0, name.find('.'));
    std::size_t digits = base.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(base[digits - 1]))) --digits;
    if (digits == base.size() || digits == 0 || base.size() - digits > 2) continue;
    const int index = std::stoi(std::string(base.substr(digits)));
    some = true;
    if (index <= 31 && seen.insert(index).second) weights.push_back(index);
  }
  mixed = false;
  if (weights.size() == names.size()) return weights;
  mixed = some;
  weights.clear();
  for (std::size_t i = 0; i < names.size(); ++i) {
    weights.push_back(static_cast<int>(names.size() - 1 - i));
  }
  return weights;
}

std::string CubeOf(const TLineList& list, const TNumber& number, TCube& cube) {
  // Bits under X are left out of the check, so an X digit may cover bits that no line carries.
  if ((number.value & ~number.open & ~Taken(list)) != 0) return TooWide(list, number.text);
  cube = {};
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const TListLine& line = list.lines[i];
    if ((number.open >> line.weight) & 1) continue;
    cube.care |= std::uint32_t{1} << i;
    // The number is read at the weight but the cube is written at the position: 2 over A1, A0,
    // neither inverted, gives care 11 and value 01.
    if ((((number.value >> line.weight) & 1) != 0) != line.inverted) {
      cube.value |= std::uint32_t{1} << i;
    }
  }
  return "";
}

std::string CubesOf(const TLineList& list, const TNumber& low, const TNumber& high,
                    std::vector<TCube>& cubes) {
  // A number with X digits is itself a range ('h'7FXX is 7F00..7FFF): an end
  // runs to its lowest value low, to its highest high.
  const std::uint64_t from = low.value & ~low.open;
  const std::uint64_t to = high.value | high.open;
  if (from > to) return "intervalo ao contrário: " + low.text + " é maior que " + high.text;
  // The high end may run past the lowest line ([4000..7FFF] over [A15..A12]); the low end starts on one.
  const int top = static_cast<int>(std::bit_width(Taken(list)));
  // The test on top avoids a shift by 64, which is undefined.
  if (top < 64 && (to >> top) != 0) return TooWide(list, high.text);
  if ((from & ~Taken(list)) != 0) return TooWide(list, low.text);
  cubes.clear();
  // Aligned blocks from low to high (at most two a bit), each seen through the
  // weights; one that sets a bit no line has holds no value of the list.
  std::uint64_t at = from;
  while (true) {
    // Takes the largest block aligned at this start and halves it until it ends within the range:
    // 1..6 splits into 1, 2..3, 4..5 and 6.
    int k = at == 0 ? 63 : std::countr_zero(at);
    while (k > 0 && at + ((std::uint64_t{1} << k) - 1) > to) --k;
    const std::uint64_t last = at + ((std::uint64_t{1} << k) - 1);
    if ((at & ~Taken(list)) != 0) {
      // Comparing the block's end with the range's before advancing keeps at from wrapping to 0
      // when the range ends at the highest 64-bit value.
      if (last == to) break;
      at = last + 1;
      continue;
    }
    TCube cube;
    for (std::size_t i = 0; i < list.lines.size(); ++i) {
      const TListLine& line = list.lines[i];
      if (line.weight < k) continue;
      cube.care |= std::uint32_t{1} << i;
      if ((((at >> line.weight) & 1) != 0) != line.inverted) cube.value |= std::uint32_t{1} << i;
    }
    if (cubes.empty() || !(cubes.back() == cube)) cubes.push_back(cube);
    if (last == to) break;
    at = last + 1;
  }
  return "";
}

std::string LevelsOf(const TLineList& list, const TNumber& number, std::uint32_t& levels) {
  // With no open bits CubeOf cares about every line, so the cube's value alone gives all the
  // levels.
  if (number.open != 0) return "uma saída não aceita X: " + number.text;
  TCube cube;
  std::string error = CubeOf(list, number, cube);
  levels = cube.value;
  return error;
}

std::uint64_t ValueAt(const TLineList& list, std::uint32_t point) {
  std::uint64_t number = 0;
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const TListLine& line = list.lines[i];
    if ((((point >> i) & 1) != 0) != line.inverted) number |= std::uint64_t{1} << line.weight;
  }
  return number;
}

std::string NumberAt(const TLineList& list, std::uint32_t point) {
  return Shown(list, ValueAt(list, point));
}

std::string Shown(const TLineList& list, std::uint64_t number) {
  // The highest weight sets the width, not the number of lines: A15..A12 are four lines but show
  // four hexadecimal digits. An empty list still shows one.
  const int digits = std::max(1, (static_cast<int>(std::bit_width(Taken(list))) + 3) / 4);
  std::string text;
  for (int d = digits - 1; d >= 0; --d) text += kHexDigits[(number >> (4 * d)) & 0xF];
  return text;
}

std::vector<std::uint64_t> EmptySet(std::size_t lines) {
  return std::vector<std::uint64_t>(TruthWords(static_cast<int>(lines)), 0);
}

bool Meets(const TCube& cube, std::size_t lines, const std::vector<std::uint64_t>& set) {
  bool met = false;
  EachWord(cube, lines, [&](std::size_t word, std::uint64_t mask) {
    met = (set[word] & mask) != 0;
    return !met;
  });
  return met;
}

// Words are visited in ascending order, so this is the lowest common point: bit 5 of word 3 is
// point 197. It is also 0 when nothing is shared, so a caller needs Meets to tell the two apart.
std::uint32_t FirstIn(const TCube& cube, std::size_t lines, const std::vector<std::uint64_t>& set) {
  std::uint32_t point = 0;
  EachWord(cube, lines, [&](std::size_t word, std::uint64_t mask) {
    const std::uint64_t both = set[word] & mask;
    if (both == 0) return true;
    point = static_cast<std::uint32_t>(word * 64 + static_cast<std::size_t>(std::countr_zero(both)));
    return false;
  });
  return point;
}

} // namespace prombin::logic::detail
