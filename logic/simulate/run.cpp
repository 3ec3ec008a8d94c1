// RunVectors: the names bound and every value checked (bind.cpp),
// then the program run on one TSimulator, a vector at a time.

#include "logic/simulate.h"

#include "core/hexdigit.h"
#include "logic/simulate/bind.h"

#include <algorithm>
#include <utility>

namespace prombin::logic {

namespace {

using detail::TFaultList;
using TKind = TSignalBit::TKind;
using TOp = TInstruction::TOp;

// Directives and empty loops cost steps without vectors: a loop that never ends stops here.
constexpr std::uint64_t kMaxRunSteps = std::uint64_t{4} * kMaxRunVectors;

// The unknown mask is tested first, so a value bit under it never counts. With value 0b001 and
// unknown 0b100, bit 0 is high, bit 1 low and bit 2 unknown.
TLevel BitLevel(TBits bits, int bit) {
  if (bit >= 32 || ((bits.unknown >> bit) & 1) != 0) return TLevel::lvUnknown;
  return ((bits.value >> bit) & 1) != 0 ? TLevel::lvHigh : TLevel::lvLow;
}

// The level a value gives the signal bit that meets bit weight of a value.
TLevel BitOf(const TVectorFile& file, const TVectorValue& value, std::uint8_t weight) {
  // A bare symbol gives the same level to every bit of the signal, whatever the weight; anything
  // but 0 and 1 comes out unknown.
  if (value.symbol != '\'' && value.symbol != '"') {
    return value.symbol == '1' ? TLevel::lvHigh : value.symbol == '0' ? TLevel::lvLow : TLevel::lvUnknown;
  }
  const TQuotedValue& quoted = file.quoted[value.index];
  // A nonzero whole answers for the full value, so the digit masks are not read then.
  if (quoted.whole != 0 || ((quoted.unknown >> weight) & 1) != 0) return TLevel::lvUnknown;
  return ((quoted.value >> weight) & 1) != 0 ? TLevel::lvHigh : TLevel::lvLow;
}

// What an output's value expects of the bit that meets bit weight: 'H', 'L',
// 'X', 'Z', or 0 (not compared).
char Expected(const TVectorFile& file, const TVectorValue& value, std::uint8_t weight) {
  // Of the quoted values only those in double quotes go on to the digit masks; single quotes fall
  // to the default and are not compared.
  switch (value.symbol) {
    case 'H':
    case 'L':
    case 'X':
    case 'Z': return value.symbol;
    case '"': break;
    default: return 0; // * N, or a preload's 0 1 '5'
  }
  const TQuotedValue& quoted = file.quoted[value.index];
  // The tests go from broad to narrow: the whole value, ignored digits, floating digits, then the
  // level. With value 0b10 and ignored 0b01, weight 1 expects H and weight 0 is not compared.
  if (quoted.whole != 0) return quoted.whole == '*' ? 0 : quoted.whole;
  if (((quoted.ignored >> weight) & 1) != 0) return 0;
  if (((quoted.floating >> weight) & 1) != 0) return 'Z';
  const TLevel level = BitOf(file, value, weight);
  return level == TLevel::lvHigh ? 'H' : level == TLevel::lvLow ? 'L' : 'X';
}

// Interprets the file's program on one simulator and appends to the caller's result. A column's
// index in result.signals is also its value's place in a vector, so the signals must keep their
// order during a run. The file, result and faults are held by reference and must outlive the
// runner.
class TRunner {
public:
  // result.signals must be bound already, because the columns are sorted into the three lists
  // here, once. The tests are independent, so one column can land in several lists.
  TRunner(const TLogic& logic, std::span<const std::uint8_t> image, std::uint8_t openBits,
          const TVectorFile& file, TRunResult& result, std::vector<TSignal> conditions, int clock,
          TFaultList& faults, const std::atomic<bool>* cancel)
      : simulator_(logic, {image.begin(), image.end()}, openBits), file_(file), result_(result),
        conditions_(std::move(conditions)), clock_(clock), faults_(faults), cancel_(cancel),
        counters_(file.slots) {
    for (std::size_t s = 0; s < result.signals.size(); ++s) {
      const detail::simulate::TColumn column = detail::simulate::ColumnOf(result.signals[s]);
      if (column.drive) drive_.push_back(s);
      if (column.registers) preload_.push_back(s);
      if (column.observe) observe_.push_back(s);
    }
  }

  // Execute moves pc, so the run ends when pc passes the last instruction, when a step returns
  // false, or when the step limit is passed.
  void Run() {
    std::uint64_t steps = 0;
    std::size_t pc = 0;
    while (pc < file_.program.size()) {
      const TInstruction& step = file_.program[pc];
      if (++steps > kMaxRunSteps) {
        return Stop(step, "a execução passou de " + std::to_string(kMaxRunSteps) +
                              " passos: um laço que não termina?");
      }
      // The cancel flag is polled once in 4096 steps, which keeps its cost out of tight loops.
      if (((steps & 0xFFF) == 0 && Cancelled()) || !Execute(step, pc)) return;
    }
  }

private:
  bool Cancelled() {
    // A null flag means the run cannot be cancelled. The relaxed load reads the flag alone and
    // orders no other data between the threads.
    if (cancel_ == nullptr || !cancel_->load(std::memory_order_relaxed)) return false;
    result_.cancelled = true;
    return true;
  }

  // Only records the fault; the caller still has to end the run. Records made before it stay in
  // the result, but ok becomes false.
  void Stop(const TInstruction& at, std::string message) {
    faults_.Add(at.line, at.column, std::move(message));
  }

  // One instruction; pc moves to the next one. False when the run ends here.
  bool Execute(const TInstruction& step, std::size_t& pc) {
    std::size_t next = pc + 1;
    switch (step.op) {
      case TOp::opVector:
        if (!Vectors(step)) return false;
        break;
      case TOp::opMessage:
        // The record count places the message: after three records it is 3, so the message comes
        // before the record with index 3.
        result_.messages.push_back({static_cast<std::uint32_t>(result_.records.size()), step.arg});
        break;
      // Kept until the next vector uses it up; a second $REPEAT before that vector replaces the
      // first.
      case TOp::opRepeat: repeat_ = step.arg; break;
      case TOp::opFor:
        // Loaded again at each entry, so an inner loop starts afresh on every pass of the outer
        // one.
        counters_[step.slot] = step.arg;
        break;
      case TOp::opEndFor:
        // The count is tested after the body: 3 goes to 2 and 1, jumping each time, then to 0 and
        // falls through, three passes in all. The counter is unsigned, so the count must be at
        // least 1.
        if (--counters_[step.slot] > 0) next = step.jump;
        break;
      case TOp::opUntil:
      case TOp::opWhile:
      case TOp::opIf:
        // $UNTIL's jump goes back into its body, $WHILE's and $IF's past theirs.
        if (!Holds(step.arg)) next = step.jump;
        break;
      case TOp::opEndWhile:
      case TOp::opElse: next = step.jump; break;
      case TOp::opSimOff: simulating_ = false; break;
      case TOp::opSimOn: simulating_ = true; break;
      case TOp::opExit:
        // An exit is not a fault, so it leaves ok as the fault list decides.
        result_.exited = true;
        result_.exitMessage = step.arg;
        return false;
      case TOp::opDo:
      case TOp::opEndIf: break;
    }
    pc = next;
    return true;
  }

  // A vector as many times as a $REPEAT before it says; false at a bound or cancel.
  bool Vectors(const TInstruction& step) {
    // With simulation off the vector runs zero times and leaves no record, yet it still uses up
    // the pending repeat.
    const std::uint32_t times = simulating_ ? repeat_ : 0;
    repeat_ = 1;
    for (std::uint32_t t = 0; t < times; ++t) {
      // Tested before each pass, so the records never outgrow kMaxRunVectors, even inside one
      // large repeat.
      if (result_.records.size() >= kMaxRunVectors) {
        Stop(step, "mais de " + std::to_string(kMaxRunVectors) + " vetores simulados");
        return false;
      }
      Vector(step.arg);
      // A long repeat is a single step to Run, whose own poll would not come round in time, so the
      // flag is also read every 4096 records.
      if ((result_.records.size() & 0xFFF) == 0 && Cancelled()) return false;
    }
    return true;
  }

  // Inputs, then the clock (or a preload), then the outputs compared.
  void Vector(std::uint32_t index) {
    // The vector's values lie side by side, and values[s] belongs to result_.signals[s]. Without a
    // clock column the symbol is 0, which gives neither an edge nor a preload.
    const TVectorValue* values = &file_.values[file_.vectors[index].first];
    const char clock = clock_ >= 0 ? values[clock_].symbol : 0;
    Drive(values);
    if (clock == 'P') Preload(values);
    // Edge is called for every vector, P ones too, because it carries the clock level to the next.
    // The inputs are set by now, so the registers load the word those inputs select.
    if (Edge(clock)) simulator_.Clock();
    TRecord record;
    record.vector = index;
    record.address = simulator_.Address();
    record.word = simulator_.Word();
    record.registers = simulator_.Registers();
    record.reset = simulator_.ResetLevel();
    record.clock = clock;
    // The index this record will have, as it is pushed only after the comparison.
    const auto at = static_cast<std::uint32_t>(result_.records.size());
    for (const std::size_t s : observe_) {
      if (Matches(s, values[s], record)) continue;
      result_.mismatches.push_back({at, static_cast<std::uint32_t>(s)});
      record.failed = true;
    }
    // Counted once, however many of the vector's columns differ.
    if (record.failed) ++result_.failedVectors;
    result_.records.push_back(record);
  }

  void Drive(const TVectorValue* values) {
    for (const std::size_t s : drive_) {
      const std::vector<TSignalBit>& bits = result_.signals[s].bits;
      for (std::size_t j = 0; j < bits.size(); ++j) {
        // valueBits[j] picks the bit of the written value that feeds bits[j], so the order in
        // which a signal lists its lines does not matter.
        const TLevel level = BitOf(file_, values[s], result_.signals[s].valueBits[j]);
        // SetReset acts on the registers at once, without waiting for a clock.
        if (bits[j].kind == TKind::skReset) simulator_.SetReset(level);
        else simulator_.SetInput(bits[j].index, level);
      }
    }
  }

  // The registers a P vector gives 0, 1, X or a value in single quotes.
  void Preload(const TVectorValue* values) {
    for (const std::size_t s : preload_) {
      const char symbol = values[s].symbol;
      // Any other symbol leaves these registers at the levels they had.
      if (symbol != '0' && symbol != '1' && symbol != 'X' && symbol != '\'') continue;
      const std::vector<TSignalBit>& bits = result_.signals[s].bits;
      for (std::size_t j = 0; j < bits.size(); ++j) {
        simulator_.Preload(bits[j].index, BitOf(file_, values[s], result_.signals[s].valueBits[j]));
      }
    }
  }

  // Whether the clock column gives a rising edge: a pulse (C low-high-low, K
  // high-low-high) or a level rising from the vector before.
  bool Edge(char clock) {
    // C leaves the clock low and K leaves it high. So 0 then 1 is an edge, 1 then 1 is not, C then
    // 1 gives a second edge, and K then 1 does not. Other symbols keep the level.
    const bool wasHigh = clockHigh_;
    if (clock == 'C' || clock == '0') clockHigh_ = false;
    if (clock == 'K' || clock == '1') clockHigh_ = true;
    return clock == 'C' || clock == 'K' || (clock == '1' && !wasHigh);
  }

  // The first bit that differs settles the column; one with nothing to compare matches. An
  // expected X is a demand, not a wildcard: a known level fails it.
  bool Matches(std::size_t signal, const TVectorValue& value, const TRecord& record) const {
    const std::vector<TSignalBit>& bits = result_.signals[signal].bits;
    for (std::size_t j = 0; j < bits.size(); ++j) {
      const char expected = Expected(file_, value, result_.signals[signal].valueBits[j]);
      if (expected == 0) continue;
      const TLevel got = LevelIn(record, bits[j]);
      // A PROM's outputs are always driven: an expected Z never holds.
      if ((expected == 'H' && got != TLevel::lvHigh) || (expected == 'L' && got != TLevel::lvLow) ||
          (expected == 'X' && got != TLevel::lvUnknown) || expected == 'Z') {
        return false;
      }
    }
    return true;
  }

  // Reads the live simulator where LevelIn reads a record, so a condition can be tested before any
  // vector has run.
  TLevel LevelNow(TSignalBit bit) const {
    switch (bit.kind) {
      case TKind::skInput: return simulator_.Line(bit.index);
      case TKind::skOutput: return simulator_.Data(bit.index);
      case TKind::skRegister: return simulator_.Register(bit.index);
      case TKind::skReset: return simulator_.ResetLevel();
      case TKind::skClock: return clockHigh_ ? TLevel::lvHigh : TLevel::lvLow;
    }
    return TLevel::lvUnknown;
  }

  // A condition on the state after the last vector; an unknown bit makes it false.
  bool Holds(std::uint32_t index) const {
    const TCondition& condition = file_.conditions[index];
    const TSignal& signal = conditions_[index];
    std::uint64_t value = 0;
    for (std::size_t j = 0; j < signal.bits.size(); ++j) {
      const TLevel level = LevelNow(signal.bits[j]);
      // This holds for '#' too, so '=' and '#' can both be false at once.
      if (level == TLevel::lvUnknown) return false;
      if (level == TLevel::lvHigh) value |= std::uint64_t{1} << signal.valueBits[j];
    }
    const char symbol = condition.symbol;
    // A bare H or 1 stands for 1 and other symbols for 0. For a quoted 3, bits high and low at
    // value bits 1 and 0 make 2, so '<' holds.
    const std::uint64_t wanted = symbol == '\'' ? condition.value.value : symbol == 'H' || symbol == '1';
    switch (condition.op) {
      case '=': return value == wanted;
      case '#': return value != wanted;
      case '<': return value < wanted;
      default: return value > wanted;
    }
  }

  TSimulator simulator_;
  const TVectorFile& file_;
  TRunResult& result_;
  std::vector<TSignal> conditions_;
  int clock_;
  TFaultList& faults_;
  const std::atomic<bool>* cancel_;
  std::vector<std::uint64_t> counters_; // each open $FOR's passes left
  // These three lists hold indexes into result_.signals, in column order.
  std::vector<std::size_t> drive_;
  std::vector<std::size_t> preload_;
  std::vector<std::size_t> observe_;
  std::uint32_t repeat_ = 1;
  bool simulating_ = true;
  // Low at the start, so a 1 in the first vector counts as a rising edge.
  bool clockHigh_ = false;
};

// A field's levels as digits of base (a digit with an unknown bit as X), each
// level at its value bit; as many digits as its highest bit needs.
std::string Digits(const std::vector<TLevel>& levels, const std::vector<std::uint8_t>& valueBits,
                   int base) {
  std::uint64_t value = 0;
  std::uint64_t unknown = 0;
  std::size_t width = 1;
  for (std::size_t j = 0; j < levels.size(); ++j) {
    const std::uint64_t bit = std::uint64_t{1} << valueBits[j];
    if (levels[j] == TLevel::lvUnknown) unknown |= bit;
    if (levels[j] == TLevel::lvHigh) value |= bit;
    // The highest value bit sets the width, not the number of levels: bits 0 and 4 alone make it
    // 5.
    width = std::max<std::size_t>(width, valueBits[j] + 1u);
  }
  // A decimal digit does not map to a group of bits, so one unknown bit turns the whole number
  // into X.
  if (base == 10) return unknown != 0 ? "X" : std::to_string(value);
  const std::size_t shift = base == 2 ? 1 : base == 8 ? 3 : 4;
  const std::uint64_t digitMask = (std::uint64_t{1} << shift) - 1;
  std::string digits;
  // Rounded up and written from the top digit down: width 5 in base 16 gives two digits, at bits 4
  // and 0.
  for (std::size_t d = (width + shift - 1) / shift; d-- > 0;) {
    const std::size_t at = d * shift;
    digits += ((unknown >> at) & digitMask) != 0 ? 'X' : kHexDigits[(value >> at) & digitMask];
  }
  return digits;
}

} // namespace

TRunResult RunVectors(const TLogic& logic, std::span<const std::uint8_t> image, std::uint8_t openBits,
                      const TVectorFile& file, const std::atomic<bool>* cancel) {
  TRunResult result;
  TFaultList faults;
  detail::simulate::TBinder binder(logic, file, faults);
  int clock = -1;
  std::vector<TSignal> conditions;
  bool bound = binder.Order(result.signals, clock);
  // Not short-circuited, so the conditions' faults are reported even when ORDER already failed.
  // Values needs both to be bound.
  bound &= binder.Conditions(conditions);
  if (bound && binder.Values(result.signals, clock)) {
    TRunner runner(logic, image, openBits, file, result, std::move(conditions), clock, faults, cancel);
    runner.Run();
  }
  result.faultCount = faults.Count();
  result.faults = faults.Take();
  // Binding and running share one fault list. Mismatches and a cancel add nothing to it, so ok can
  // be true with failedVectors above zero or cancelled set.
  result.ok = result.faultCount == 0;
  return result;
}

TLevel LevelIn(const TRecord& record, TSignalBit bit) {
  switch (bit.kind) {
    case TKind::skInput: return BitLevel(record.address, bit.index);
    case TKind::skOutput: return BitLevel(record.word, bit.index);
    case TKind::skRegister: return BitLevel(record.registers, bit.index);
    case TKind::skReset: return record.reset;
    case TKind::skClock:
      // The level after the pulse: K ends high and C low. A P, or a record without a clock column,
      // reads low.
      return record.clock == '1' || record.clock == 'K' ? TLevel::lvHigh : TLevel::lvLow;
  }
  return TLevel::lvUnknown;
}

std::string GotText(const TRunResult& run, const TVectorFile& file, const TRecord& record,
                    std::size_t signal) {
  const TSignal& s = run.signals[signal];
  std::vector<TLevel> levels;
  for (const TSignalBit bit : s.bits) levels.push_back(LevelIn(record, bit));
  // Fields and signals of several bits are written as quoted digits; a lone bit goes on to a
  // single symbol.
  if (s.field || levels.size() != 1) return "\"" + Digits(levels, s.valueBits, file.base) + "\"";
  if (s.bits[0].kind == TKind::skClock) return std::string(1, record.clock);
  const bool input = s.bits[0].kind == TKind::skInput || s.bits[0].kind == TKind::skReset;
  switch (levels[0]) {
    case TLevel::lvLow: return input ? "0" : "L";
    case TLevel::lvHigh: return input ? "1" : "H";
    case TLevel::lvUnknown: break;
  }
  return "X";
}

char ExpectedAt(const TRunResult& run, const TVectorFile& file, const TRecord& record,
                std::size_t signal, std::size_t j) {
  const TSignal& s = run.signals[signal];
  // Without this test an input column given X would look as if it expected an X.
  if (!detail::simulate::ColumnOf(s).observe) return 0;
  return Expected(file, file.values[file.vectors[record.vector].first + signal], s.valueBits[j]);
}

std::string ExpectedText(const TVectorFile& file, const TRecord& record, std::size_t signal) {
  // Found through the record's vector, not its place in the run, since a repeated vector has many
  // records.
  const TVectorValue& value = file.values[file.vectors[record.vector].first + signal];
  if (value.symbol == '\'' || value.symbol == '"') return file.quoted[value.index].text;
  return std::string(1, value.symbol);
}

} // namespace prombin::logic
