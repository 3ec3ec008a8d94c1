#pragma once

// Numbers written over a list of lines (a TABLE's two sides, a state field):
// which line takes which bit of the number, and a number or a range as cubes
// over the list's own lines (internal).

#include "logic/description/parse.h"
#include "logic/minimise.h"

#include <cstdint>
#include <string>
#include <vector>

namespace prombin::logic::detail {

// A number as written: its value, the bits written as X, and the text for messages.
struct TNumber {
  std::uint64_t value = 0;
  std::uint64_t open = 0;
  std::string text;
  TWhere where;
};

struct TListLine {
  int line = 0;          // an address line or a data bit
  int weight = 0;        // the bit of a number this line takes
  bool inverted = false; // the number's bit is the line's low level ("!NAME" in the list)
  std::string name;
  TWhere where;
};

// At most kMaxAddressLines lines, each once. A cube over a list has bit i for lines[i].
struct TLineList {
  std::vector<TListLine> lines;
  std::string text; // as written, e.g. "[A7..A4]"
};

// The weights CUPL gives a list's names: their index numbers when every name
// ends in a number and no number repeats, else their places, the leftmost the
// most significant. A name's extension (".d") is not part of it. mixed: by
// places though some names end in numbers (worth a note).
[[nodiscard]] std::vector<int> Weights(const std::vector<std::string>& names, bool& mixed);

// A number's cube over the list. Empty when it fits, else the fault's message.
[[nodiscard]] std::string CubeOf(const TLineList& list, const TNumber& number, TCube& cube);

// A range's cubes over the list: the numbers from low to high, each seen
// through the list's weights (bits no line takes are left out; low has none). Empty when it
// fits, else the fault's message.
[[nodiscard]] std::string CubesOf(const TLineList& list, const TNumber& low, const TNumber& high,
                                  std::vector<TCube>& cubes);

// A number without X as the levels of the list's lines (bit i for lines[i]).
[[nodiscard]] std::string LevelsOf(const TLineList& list, const TNumber& number,
                                   std::uint32_t& levels);

// The number a point of the list's space stands for, and the same in hex for messages.
[[nodiscard]] std::uint64_t ValueAt(const TLineList& list, std::uint32_t point);
[[nodiscard]] std::string Shown(const TLineList& list, std::uint64_t number);
[[nodiscard]] std::string NumberAt(const TLineList& list, std::uint32_t point);

// A set over the list's own space: 2^lines points, at least one word.
[[nodiscard]] std::vector<std::uint64_t> EmptySet(std::size_t lines);

// Whether a cube of the list's space holds a point of set.
[[nodiscard]] bool Meets(const TCube& cube, std::size_t lines, const std::vector<std::uint64_t>& set);

// A point of set in the cube (Meets holds).
[[nodiscard]] std::uint32_t FirstIn(const TCube& cube, std::size_t lines,
                                    const std::vector<std::uint64_t>& set);

} // namespace prombin::logic::detail
