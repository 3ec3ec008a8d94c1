/*
 * Keeps a table of signal cells in one flat vector, step after step, and turns them into text.
 * Append extends cells_ and lines_ together, and failures_ on a mismatch; the length of lines_ is
 * the step count. The text methods look up a cell and hand its bits to LevelText for a line or
 * TimingHex for a bus.
 */
#include "ui/logic/vectors/timingdata.h"

#include "core/bitmask.h"
#include "core/hexdigit.h"

#include <algorithm>

TTimingData::TTimingData(std::vector<TTimingSignal> rows) : signals_(std::move(rows)) {}

void TTimingData::Append(const TTimingCell* cells, int line) {
  bool failed = false;
  for (std::size_t row = 0; row < signals_.size(); ++row) {
    cells_.push_back(cells[row]);
    failed = failed || cells[row].mismatch;
  }
  // Must come before lines_ grows: Steps() is then the index of the new step, 3 when three are
  // held.
  if (failed) failures_.push_back(Steps());
  lines_.push_back(line);
}

void TTimingData::Reserve(std::int64_t steps) {
  cells_.reserve(static_cast<std::size_t>(steps) * signals_.size());
  lines_.reserve(static_cast<std::size_t>(steps));
}

void TTimingData::Clear() {
  cells_.clear();
  lines_.clear();
  failures_.clear();
}

// Steps are appended in order, so failures_ is ascending and can be searched by halves. `from`
// itself is not returned: with failures 2, 5 and 9, from 5 gives 9 forward and 2 backward.
std::int64_t TTimingData::FailureFrom(std::int64_t from, bool forward) const {
  if (forward) {
    const auto next = std::upper_bound(failures_.begin(), failures_.end(), from);
    return next == failures_.end() ? -1 : *next;
  }
  const auto at = std::lower_bound(failures_.begin(), failures_.end(), from);
  return at == failures_.begin() ? -1 : *(at - 1);
}

QString TimingHex(std::uint32_t value, std::uint32_t unknown, int bits) {
  const int digits = std::max(1, (bits + 3) / 4);
  QString text(digits, QLatin1Char('0'));
  for (int digit = 0; digit < digits; ++digit) {
    const int shift = 4 * (digits - 1 - digit);
    // The top digit may cover fewer than four bits: ten bits make three digits, the first masked
    // with 3. Value 0x253 with unknown 0x010 reads 2X3.
    const std::uint32_t mask = (bits - shift >= 4 ? 0xFu : (1u << (bits - shift)) - 1) << shift;
    text[digit] = (unknown & mask) != 0 ? QLatin1Char('X')
                                        : QLatin1Char(prombin::kHexDigits[(value & mask) >> shift]);
  }
  return text;
}

namespace {

QString LevelText(bool known, bool high) {
  return !known ? QStringLiteral("X") : high ? QStringLiteral("H") : QStringLiteral("L");
}

} // namespace

QString TTimingData::GotText(int row, std::int64_t step) const {
  const TTimingCell& cell = Cell(row, step);
  const int bits = signals_[static_cast<std::size_t>(row)].bits;
  if (bits == 1) return LevelText((cell.unknown & 1) == 0, (cell.got & 1) != 0);
  return TimingHex(cell.got, cell.unknown & static_cast<std::uint32_t>(prombin::LowBits(bits)), bits);
}

QString TTimingData::ExpectedText(int row, std::int64_t step) const {
  const TTimingCell& cell = Cell(row, step);
  const int bits = signals_[static_cast<std::size_t>(row)].bits;
  if (bits == 1) return LevelText((cell.compared & 1) != 0, (cell.expected & 1) != 0);
  // Bits not compared are passed as unknown: eight bits, expected 0x50, compared 0xF0, read 5X.
  return TimingHex(cell.expected, ~cell.compared & static_cast<std::uint32_t>(prombin::LowBits(bits)), bits);
}

QString TTimingData::Describe(int row, std::int64_t step) const {
  const int line = Line(step);
  const QString where = line > 0 ? QStringLiteral("vetor %1, linha %2").arg(step + 1).arg(line)
                                 : QStringLiteral("passo %1").arg(step + 1);
  const QString& name = signals_[static_cast<std::size_t>(row)].name;
  if (!Cell(row, step).mismatch)
    return QStringLiteral("%1: %2 = %3").arg(where, name, GotText(row, step));
  // A single arg call fills all places in one pass, so a "%1" inside a signal's name is left
  // alone.
  return QStringLiteral("%1: %2 esperado %3, obtido %4")
      .arg(where, name, ExpectedText(row, step), GotText(row, step));
}
