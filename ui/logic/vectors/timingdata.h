#pragma once

// What a timing diagram shows, whatever made it (a run of test vectors, the
// steps of a state machine): rows of signals, a column a step, each cell the
// level or value the signal had after the step and, where the step expected
// something of it, that expectation. No widgets.

#include <QString>

#include <cstdint>
#include <vector>

struct TTimingSignal {
  QString name;
  int bits = 1;       // 1: one line; more (up to 32): a bus shown by its value in hex
  bool clock = false; // a pulse in each step whose value is 1
};

// A signal in one step. Bit b of a bus is its bit b (the most significant the highest).
struct TTimingCell {
  std::uint32_t got = 0;
  std::uint32_t unknown = 0;  // bits of got nobody knows (X)
  std::uint32_t expected = 0; // the expected value of the compared bits
  std::uint32_t compared = 0; // bits the step expects something of (a run may tell only
                              // where a cell failed)
  bool mismatch = false;      // a compared bit was not as expected
};

class TTimingData {
public:
  explicit TTimingData(std::vector<TTimingSignal> rows = {});

  [[nodiscard]] const std::vector<TTimingSignal>& Signals() const { return signals_; }
  [[nodiscard]] int Rows() const { return static_cast<int>(signals_.size()); }
  [[nodiscard]] std::int64_t Steps() const { return static_cast<std::int64_t>(lines_.size()); }
  [[nodiscard]] const TTimingCell& Cell(int row, std::int64_t step) const {
    return cells_[static_cast<std::size_t>(step) * signals_.size() + static_cast<std::size_t>(row)];
  }
  // The line of the text a step comes from (a vector's); 0 for none.
  [[nodiscard]] int Line(std::int64_t step) const { return lines_[static_cast<std::size_t>(step)]; }

  // One step more: a cell per signal, in the signals' order.
  void Append(const TTimingCell* cells, int line);
  void Reserve(std::int64_t steps);
  void Clear();

  // The steps with a mismatch, in order.
  [[nodiscard]] const std::vector<std::int64_t>& Failures() const { return failures_; }
  // The first failing step after (forward) or before `from`; -1 when none.
  [[nodiscard]] std::int64_t FailureFrom(std::int64_t from, bool forward) const;

  // A cell's value as the diagram writes it: "H", "L", "X" for a line; hex
  // digits for a bus, X where a digit's bits are unknown (not compared, for
  // what is expected).
  [[nodiscard]] QString GotText(int row, std::int64_t step) const;
  [[nodiscard]] QString ExpectedText(int row, std::int64_t step) const;
  // "vetor 5, linha 12: main_red esperado H, obtido L" (without a line:
  // "passo 5: ..."); what the signal was where nothing failed.
  [[nodiscard]] QString Describe(int row, std::int64_t step) const;

private:
  std::vector<TTimingSignal> signals_;
  std::vector<TTimingCell> cells_; // step after step, a cell per signal
  std::vector<int> lines_;         // per step
  std::vector<std::int64_t> failures_;
};

// A value of `bits` bits as hex digits, a digit with an unknown (or, with
// known, not given) bit as X.
[[nodiscard]] QString TimingHex(std::uint32_t value, std::uint32_t unknown, int bits);
