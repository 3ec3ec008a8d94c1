/*
 * Reads vector text, simulates it and turns the outcome into timing cells. RunVectorText reads
 * first and runs only what was read without faults; a failure of either step fills the faults and
 * leaves the timing empty. TimingOf then goes through the records in order, CellOf giving what
 * each signal got and Expect adding what was expected where a mismatch was recorded.
 */
#include "ui/logic/vectors/vectorrun.h"

#include "logic/simulate.h"
#include "logic/vectors.h"

#include <algorithm>

using namespace prombin;
using TKind = logic::TSignalBit::TKind;

namespace {

// The list may hold fewer faults than count says. With 20 listed of 23, a last entry "e mais 3
// falhas" is added, while count stays 23, the true total.
TVectorFaults Faults(std::vector<logic::TFault> faults, std::size_t count) {
  TVectorFaults result{std::move(faults), count};
  if (count > result.faults.size()) {
    const std::size_t more = count - result.faults.size();
    result.faults.push_back(
        {0, 0, more == 1 ? "e mais 1 falha" : "e mais " + std::to_string(more) + " falhas"});
  }
  return result;
}

// The value bit each of a signal's lines meets, and so the bus's width.
int WidthOf(const logic::TSignal& signal) {
  // The highest value bit plus one, so lines meeting bits 0 to 7 give 8; a signal without value
  // bits is 1 wide. The cap of 32 matches the 32-bit masks of a cell.
  int width = 1;
  for (const std::uint8_t bit : signal.valueBits) width = std::max(width, bit + 1);
  return std::min(width, 32);
}

// What a signal got in a record, a bus's bits at the value bits they meet.
TTimingCell CellOf(const logic::TRunResult& run, const logic::TRecord& record, std::size_t index,
                   char clockBefore) {
  const logic::TSignal& signal = run.signals[index];
  TTimingCell cell;
  if (!signal.bits.empty() && signal.bits[0].kind == TKind::skClock) {
    // A '1' is a pulse only as a rising edge: the records 1, 1, 0, 1 give pulses at the first,
    // second-last excluded, and last.
    const bool pulse = record.clock == 'C' || record.clock == 'K' ||
                       (record.clock == '1' && clockBefore != '1');
    cell.got = pulse ? 1 : 0;
    return cell;
  }
  for (std::size_t j = 0; j < signal.bits.size(); ++j) {
    const int at = j < signal.valueBits.size() ? signal.valueBits[j] : 0;
    // Shifting a 32-bit value by 32 or more is undefined, so such lines are left out of the cell.
    if (at >= 32) continue;
    const std::uint32_t bit = std::uint32_t{1} << at;
    switch (logic::LevelIn(record, signal.bits[j])) {
      case logic::TLevel::lvHigh: cell.got |= bit; break;
      case logic::TLevel::lvLow: break;
      case logic::TLevel::lvUnknown: cell.unknown |= bit; break;
    }
  }
  return cell;
}

// What the vector expected of a signal that failed, for its tooltip; asked
// only there, as it costs more than the run's own comparison.
void Expect(const logic::TRunResult& run, const logic::TVectorFile& file,
            const logic::TRecord& record, std::size_t index, TTimingCell& cell) {
  const logic::TSignal& signal = run.signals[index];
  for (std::size_t j = 0; j < signal.bits.size(); ++j) {
    const int at = j < signal.valueBits.size() ? signal.valueBits[j] : 0;
    const char expected = logic::ExpectedAt(run, file, record, index, j);
    // Only 'H' and 'L' count as compared; any other character leaves the bit out of both masks.
    if (at >= 32 || (expected != 'H' && expected != 'L')) continue;
    cell.compared |= std::uint32_t{1} << at;
    if (expected == 'H') cell.expected |= std::uint32_t{1} << at;
  }
  cell.mismatch = true;
}

} // namespace

TVectorFaults ReadVectorFaults(std::string_view text) {
  logic::TVectorsResult read = logic::ReadVectors(text);
  return Faults(std::move(read.faults), read.faultCount);
}

TTimingData TimingOf(const logic::TRunResult& run, const logic::TVectorFile& file) {
  std::vector<TTimingSignal> rows;
  for (const logic::TSignal& signal : run.signals) {
    const bool clock = !signal.bits.empty() && signal.bits[0].kind == TKind::skClock;
    rows.push_back({QString::fromStdString(signal.name), clock ? 1 : WidthOf(signal), clock});
  }
  TTimingData timing(std::move(rows));
  timing.Reserve(static_cast<std::int64_t>(run.records.size()));
  // One column, reused for every record; CellOf overwrites each cell, so no mismatch carries over
  // to the next step.
  std::vector<TTimingCell> cells(run.signals.size());
  auto mismatch = run.mismatches.begin();
  char clockBefore = 0;
  for (std::size_t r = 0; r < run.records.size(); ++r) {
    const logic::TRecord& record = run.records[r];
    for (std::size_t s = 0; s < cells.size(); ++s) cells[s] = CellOf(run, record, s, clockBefore);
    // One pass over the mismatches, which must be in record order: one out of order would hold the
    // iterator and leave later failures unmarked. It follows CellOf because Expect only adds to a
    // cell already filled.
    for (; mismatch != run.mismatches.end() && mismatch->record == r; ++mismatch)
      Expect(run, file, record, mismatch->signal, cells[mismatch->signal]);
    clockBefore = record.clock;
    timing.Append(cells.data(), static_cast<int>(file.vectors[record.vector].line));
  }
  return timing;
}

TVectorRun RunVectorText(std::string_view text, const logic::TLogic& logic,
                         std::span<const std::uint8_t> image, const std::atomic<bool>* cancel) {
  TVectorRun result;
  logic::TVectorsResult read = logic::ReadVectors(text);
  if (!read.ok) {
    result.faults = Faults(std::move(read.faults), read.faultCount);
    return result;
  }
  logic::TRunResult run = logic::RunVectors(logic, image, 0, read.file, cancel);
  // A run refused for its faults returns here, before any timing is made.
  if (!run.ok) {
    result.faults = Faults(std::move(run.faults), run.faultCount);
    return result;
  }
  result.cancelled = run.cancelled;
  result.vectors = run.records.size();
  result.failed = run.failedVectors;
  result.timing = TimingOf(run, read.file);
  return result;
}
