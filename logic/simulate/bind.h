#pragma once

// A vector file's names bound to a logic's lines, and every value checked
// against its column, before anything runs (internal; see simulate.h).

#include "logic/model/fault_list.h"
#include "logic/simulate.h"

#include <optional>
#include <string>
#include <vector>

namespace prombin::logic::detail::simulate {

// What a signal's column may hold.
struct TColumn {
  bool drive = false;     // every bit an input (or the reset input)
  bool observe = false;   // every bit an output or a register
  bool registers = false; // every bit a register: preloadable
  bool clock = false;
};

[[nodiscard]] TColumn ColumnOf(const TSignal& signal);

class TBinder {
public:
  TBinder(const TLogic& logic, const TVectorFile& file, TFaultList& faults);

  // ORDER's names; clock becomes the clock column's index, if there is one.
  // False after the faults.
  bool Order(std::vector<TSignal>& signals, int& clock);
  // The names the directives' conditions test, one per condition.
  bool Conditions(std::vector<TSignal>& signals);
  // Every value of every vector against its column.
  bool Values(const std::vector<TSignal>& signals, int clock);

private:
  void Fault(const TVectorName& at, std::string message) {
    faults_.Add(at.line, at.column, std::move(message));
  }
  [[nodiscard]] std::optional<TSignalBit> LineBit(int line) const;
  [[nodiscard]] std::optional<TSignalBit> DataBit(const std::string& name) const;
  [[nodiscard]] std::optional<TSignalBit> RegisterBit(const std::string& name) const;
  [[nodiscard]] std::optional<TSignalBit> Single(const std::string& name) const;
  bool FileField(const TVectorField& field, TSignal& signal);
  bool LogicField(const std::string& name, TSignal& signal) const;
  bool Resolve(const TVectorName& name, TSignal& signal, int* clock, int index);
  [[nodiscard]] std::string Unknown(const TVectorName& name, const int* clock) const;
  [[nodiscard]] std::string Check(const TSignal& signal, const TColumn& column,
                                  const TVectorValue& value, bool preload) const;
  [[nodiscard]] std::string CheckQuoted(const TSignal& signal, const TColumn& column,
                                        const TVectorValue& value, bool load) const;
  [[nodiscard]] std::string CheckSymbol(const TSignal& signal, const TColumn& column, char symbol,
                                        bool load) const;

  const TLogic& logic_;
  const TVectorFile& file_;
  TFaultList& faults_;
  std::vector<int> stateOf_; // per address line: the register that drives it, or -1
  int dataBits_ = 0;
};

// A quoted value sets no bit the signal has no line for (digits not written
// are zeros; X, Z and * digits there are dropped).
[[nodiscard]] bool Fits(const TQuotedValue& value, const TSignal& signal);
// The value bits of names: the numbers they end in, each its own, else by place.
[[nodiscard]] std::vector<std::uint8_t> ValueBits(const std::vector<std::string>& names);
[[nodiscard]] std::string TooWide(const TQuotedValue& value, const TSignal& signal);

} // namespace prombin::logic::detail::simulate
