#pragma once

// CUPL's TABLE, names resolved: rows of input values over address lines to
// output values over data bits, turned into the data bits' functions (internal).

#include "logic/resolve/linelist.h"

#include <optional>
#include <vector>

namespace prombin::logic::detail {

// One input of a row: a number (X digits allowed) or, with high, a range.
struct TRowInput {
  TNumber low;
  std::optional<TNumber> high;
};

struct TTableRow {
  std::vector<TRowInput> inputs; // each a set of inputs the row gives output
  TNumber output;
  TWhere where;
};

struct TTable {
  TWhere where;
  TLineList inputs;  // address lines
  TLineList outputs; // data bits
  std::vector<TTableRow> rows;
};

// The functions of the data bits the outputs name, over addressLines lines: 1
// where a row gives 1; the inputs no row gives are 0 in the image and open
// (dc) for equations. Faults: a value that does not fit its side, an output
// with X, two rows that give one input different outputs (at the later row,
// naming the earlier one's line), an output bit that already has an equation.
void ApplyTable(const TTable& table, int addressLines, std::vector<TBitFunction>& bits,
                TFaults& faults);

// The list's space seen from the chip's: out[a] for each address is
// in[gather(a)] for each set, gather taking the list's lines from the address.
// One call for all of a list's sets.
void Expand(const TLineList& list, int addressLines,
            const std::vector<const std::vector<std::uint64_t>*>& in,
            std::vector<std::vector<std::uint64_t>>& out);

} // namespace prombin::logic::detail
