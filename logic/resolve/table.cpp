/*
 * Turns the rows of a truth table into functions of the output data bits. The work is done first
 * in the table's own small space, with one point for each combination of its input lines. Each row
 * becomes cubes there, is checked against the rows above it and is added to the sets of ones and
 * zeros. If no fault was found, Expand spreads the finished sets over the whole address space,
 * repeating them for the lines the table does not name. Points without a row stay open and have
 * the output 0.
 */
#include "logic/resolve/table.h"

#include "logic/model/program.h"

#include <algorithm>

namespace prombin::logic::detail {

namespace {

// One row as read: bit j of levels is the level of output j, and line is kept for faults. ok stays
// false when reading failed, and the row is then left out of comparisons.
struct TRowSets {
  std::vector<TCube> cubes;
  std::uint32_t levels = 0;
  std::size_t line = 0;
  bool ok = false;
};

TFault At(const TWhere& where, std::string message) {
  return {where.line, where.column, std::move(message)};
}

// Right only when value has no bit outside care. With care 110 and value 100, the points 100 and
// 101 hold.
bool Holds(const TCube& cube, std::uint32_t point) { return (point & cube.care) == cube.value; }

} // namespace

// Each address is reduced to the point its listed lines form, and that point's bit is copied from
// each input set. The three look-up tables limit addresses to 24 bits.
void Expand(const TLineList& list, int addressLines,
            const std::vector<const std::vector<std::uint64_t>*>& in,
            std::vector<std::vector<std::uint64_t>>& out) {
  // gather(a) as three table look-ups, one a byte of the address.
  std::uint32_t parts[3][256] = {};
  for (std::size_t i = 0; i < list.lines.size(); ++i) {
    const int line = list.lines[i].line;
    for (std::uint32_t x = 0; x < 256; ++x) {
      if ((x >> (line % 8)) & 1) parts[line / 8][x] |= std::uint32_t{1} << i;
    }
  }
  const std::size_t words = WordsOf(addressLines);
  const std::size_t size = std::size_t{1} << addressLines;
  out.assign(in.size(), std::vector<std::uint64_t>(words, 0));
  const bool highOnly = std::all_of(list.lines.begin(), list.lines.end(),
                                    [](const TListLine& line) { return line.line >= 6; });
  // Up to 6 lines the slower loop is used: it sets bits of real addresses only, while a full word
  // could run past the last one.
  if (highOnly && addressLines > 6) {
    // The 64 addresses of a word share their high lines: one point a word.
    for (std::size_t w = 0; w < words; ++w) {
      const std::size_t a = w * 64;
      const std::uint32_t point = parts[0][a & 0xFF] | parts[1][(a >> 8) & 0xFF] | parts[2][a >> 16];
      for (std::size_t s = 0; s < in.size(); ++s) {
        out[s][w] = ((*in[s])[point >> 6] >> (point & 63)) & 1 ? ~std::uint64_t{0} : 0;
      }
    }
    return;
  }
  for (std::size_t a = 0; a < size; ++a) {
    const std::uint32_t point = parts[0][a & 0xFF] | parts[1][(a >> 8) & 0xFF] | parts[2][a >> 16];
    for (std::size_t s = 0; s < in.size(); ++s) {
      const std::uint64_t bit = ((*in[s])[point >> 6] >> (point & 63)) & 1;
      out[s][a >> 6] |= bit << (a & 63);
    }
  }
}

namespace {

using TPoints = std::vector<std::uint64_t>;

// A row's output levels and input cubes; false after its fault.
bool ReadRow(const TTable& table, const TTableRow& row, TRowSets& sets, TFaults& faults) {
  sets.line = row.where.line;
  std::string error = LevelsOf(table.outputs, row.output, sets.levels);
  if (!error.empty()) {
    faults.Add(At(row.output.where, std::move(error)));
    return false;
  }
  for (const TRowInput& input : row.inputs) {
    if (input.high) {
      // A range need not be a single cube, so it may add several; the row gives its output on each
      // of them.
      std::vector<TCube> range;
      error = CubesOf(table.inputs, input.low, *input.high, range);
      sets.cubes.insert(sets.cubes.end(), range.begin(), range.end());
    } else {
      TCube cube;
      error = CubeOf(table.inputs, input.low, cube);
      sets.cubes.push_back(cube);
    }
    if (!error.empty()) {
      faults.Add(At(input.low.where, error));
      return false;
    }
  }
  sets.ok = true;
  return true;
}

// The rows read so far: the points they give, and each output's ones and zeros.
struct TGiven {
  // covered is declared first and so is built first, which lets ones and zeros be filled with
  // copies of it while it is still empty.
  TGiven(std::size_t inputs, std::size_t outputs)
      : covered(EmptySet(inputs)), ones(outputs, covered), zeros(outputs, covered) {}
  TPoints covered;
  // Both are kept because a point outside ones may be either a given 0 or not given at all.
  std::vector<TPoints> ones, zeros;
};

// Row r against the rows before it: a point they give another output is a
// fault naming the earlier row's line; true when there is one.
bool Conflicts(const TTable& table, const std::vector<TRowSets>& rows, std::size_t r,
               const TGiven& given, TFaults& faults) {
  const std::size_t k = table.inputs.lines.size();
  const std::size_t m = table.outputs.lines.size();
  const TRowSets& sets = rows[r];
  for (const TCube& cube : sets.cubes) {
    // The points where earlier rows gave output j the opposite level. Rows that overlap with equal
    // outputs therefore pass.
    const auto other = [&](std::size_t j) -> const TPoints& {
      return (sets.levels >> j) & 1 ? given.zeros[j] : given.ones[j];
    };
    std::size_t j = 0;
    while (j < m && !Meets(cube, k, other(j))) ++j;
    if (j == m) continue;
    // One shared point is enough for the message, and a row gets one such fault at most.
    const std::uint32_t point = FirstIn(cube, k, other(j));
    std::size_t earlier = r;
    for (std::size_t e = 0; e < r && earlier == r; ++e) {
      // The sought row must differ in output j itself: levels 101 and 100 have the XOR 001, so
      // they clash in output 0 only.
      if (!rows[e].ok || (((rows[e].levels ^ sets.levels) >> j) & 1) == 0) continue;
      if (std::any_of(rows[e].cubes.begin(), rows[e].cubes.end(),
                      [&](const TCube& theirs) { return Holds(theirs, point); })) {
        earlier = e;
      }
    }
    faults.Add(At(table.rows[r].where, "a entrada " + NumberAt(table.inputs, point) +
                                           " já tem outra saída na linha " +
                                           std::to_string(rows[earlier].line)));
    return true;
  }
  return false;
}

// The outputs' data bits taken by the table; false when one had an equation already.
bool TakeOutputs(const TTable& table, std::vector<TBitFunction>& bits, TFaults& faults) {
  bool ok = true;
  for (const TListLine& output : table.outputs.lines) {
    TBitFunction& bit = bits[static_cast<std::size_t>(output.line)];
    if (bit.given) {
      faults.Add(At(output.where, "segunda equação para " + output.name));
      ok = false;
      // Goes on to the next output, so that every clash is reported.
      continue;
    }
    bit.given = true;
  }
  return ok;
}

// The outputs' functions over the whole address: the points no row gives open.
void FillBits(const TTable& table, int addressLines, const TGiven& given,
              std::vector<TBitFunction>& bits) {
  const std::size_t k = table.inputs.lines.size();
  TPoints open = given.covered;
  for (std::uint64_t& word : open) word = ~word;
  // Fewer than 6 inputs leave part of the word unused: 3 inputs have 8 points, and the bits above
  // them must not count as open.
  open.back() &= LastWordMask(static_cast<int>(k));
  // The open points go first, so out[0] holds them and the ones of output j are in out[j + 1].
  std::vector<const TPoints*> in{&open};
  for (const TPoints& set : given.ones) in.push_back(&set);
  std::vector<TPoints> out;
  Expand(table.inputs, addressLines, in, out);
  const bool anyOpen = std::any_of(out[0].begin(), out[0].end(), [](std::uint64_t w) { return w; });
  for (std::size_t j = 0; j < table.outputs.lines.size(); ++j) {
    const TListLine& output = table.outputs.lines[j];
    TBitFunction& bit = bits[static_cast<std::size_t>(output.line)];
    bit.on = std::move(out[j + 1]);
    // An input no row gives has the output 0: the line's low level when inverted.
    if (output.inverted) {
      for (std::size_t w = 0; w < bit.on.size(); ++w) bit.on[w] |= out[0][w];
    }
    bit.dc = anyOpen ? out[0] : TPoints{};
    bit.dcKeepsOn = true;
  }
}

} // namespace

void ApplyTable(const TTable& table, int addressLines, std::vector<TBitFunction>& bits,
                TFaults& faults) {
  const std::size_t k = table.inputs.lines.size();
  const std::size_t m = table.outputs.lines.size();
  TGiven given(k, m);
  std::vector<TRowSets> rows(table.rows.size());
  std::size_t conflicts = 0;
  bool faulty = false;
  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    if (!ReadRow(table, table.rows[r], rows[r], faults)) {
      faulty = true;
      continue;
    }
    // Past kMaxFaults conflicts the comparison is skipped; faulty is already set by then, so no
    // result depends on it.
    if (conflicts < kMaxFaults && Conflicts(table, rows, r, given, faults)) {
      ++conflicts;
      faulty = true;
    }
    // A row in conflict is recorded too, so later rows are still compared with it.
    for (const TCube& cube : rows[r].cubes) {
      AddCube(cube, static_cast<int>(k), given.covered);
      for (std::size_t j = 0; j < m; ++j) {
        AddCube(cube, static_cast<int>(k),
                (rows[r].levels >> j) & 1 ? given.ones[j] : given.zeros[j]);
      }
    }
  }
  // TakeOutputs stands before the ||, so it runs even after a faulty row and its faults are
  // reported as well.
  faulty = !TakeOutputs(table, bits, faults) || faulty;
  // faults may hold entries from before this table, and those stop it too.
  if (faulty || !faults.Empty()) return; // no image comes of it
  FillBits(table, addressLines, given, bits);
}

} // namespace prombin::logic::detail
