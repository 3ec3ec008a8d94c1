#pragma once

// Expressions as postfix steps, evaluated 64 addresses to a machine word
// (internal).

#include "logic/logic.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace prombin::logic::detail {

using TStep = TFilter::TStep;

enum TOpCode : std::uint8_t {
  opLine,       // push address line arg
  opData,       // push data bit arg's column
  opZero,
  opOne,
  opNot,
  opAnd,
  opOr,
  opXor,
  opAndLine,    // top &= line arg
  opAndNotLine, // top &= ~line arg
  opCubes,      // push the union of arg cubes; each follows as two opCubeArg: care, value
  opCubeArg,    // a cube's care or value over the address lines (not a step of its own)
};

// Words of a function of lines inputs: one bit per address, at least one word.
[[nodiscard]] constexpr std::size_t WordsOf(int lines) {
  return lines <= 6 ? 1 : std::size_t{1} << (lines - 6);
}

// The valid bits of the last word of a function over lines inputs.
[[nodiscard]] constexpr std::uint64_t LastWordMask(int lines) {
  return lines >= 6 ? ~std::uint64_t{0} : (std::uint64_t{1} << (1u << lines)) - 1;
}

// The column of address line i over words first..first+count-1.
void LineColumn(int line, std::size_t first, std::size_t count, std::uint64_t* out);

// Fuses "line, and" and "line, not, and" into one step.
[[nodiscard]] std::vector<TStep> Fused(const std::vector<TStep>& steps);

// out[0..words) = the steps' value for addresses 0..64*words-1. data[b] is
// data bit b's column (words long) for opData steps.
void Evaluate(std::span<const TStep> steps, std::size_t words,
              std::span<const std::vector<std::uint64_t>> data, std::uint64_t* out);

// Sets in set the addresses of a cube over lines inputs.
void AddCube(const TCube& cube, int lines, std::vector<std::uint64_t>& set);

// Data bit b of each byte of image as a column, 64 bytes a word; past the image 0.
[[nodiscard]] std::vector<std::uint64_t> DataColumn(std::span<const std::uint8_t> image, int bit,
                                                    std::size_t words);

} // namespace prombin::logic::detail
