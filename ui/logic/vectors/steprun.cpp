/*
 * Drives a logic simulator one action at a time and keeps a snapshot of the board after each. An
 * action changes the simulator first and then calls Record, which reads the address, word,
 * registers and reset level back into steps_. The constructor records the starting board, so Now()
 * has a step to return from the outset. Vectors reads these snapshots, not the simulator, and
 * writes each as a row whose columns must follow the names it listed first.
 */
#include "ui/logic/vectors/steprun.h"

#include "logic/simulate.h"

#include <algorithm>

using namespace prombin;
using logic::TLevel;

namespace {

// The unknown mask wins over the value: with value 2 and unknown 1, bit 0 is unknown and bit 1 is
// high.
TLevel LevelOf(std::uint32_t value, std::uint32_t unknown, int bit) {
  if (((unknown >> bit) & 1) != 0) return TLevel::lvUnknown;
  return ((value >> bit) & 1) != 0 ? TLevel::lvHigh : TLevel::lvLow;
}

char Expect(TLevel level) {
  return level == TLevel::lvHigh ? 'H' : level == TLevel::lvLow ? 'L' : 'X';
}

} // namespace

// The simulator is built from the member logic_, not the parameter. logic_ is declared before
// simulator_, so it is constructed earlier and destroyed later.
TStepRun::TStepRun(const logic::TLogic& logic, std::vector<std::uint8_t> image)
    : logic_(logic), simulator_(std::make_unique<logic::TSimulator>(logic_, std::move(image))) {
  const std::vector<std::string>& names = logic_.names.address;
  for (int line = 0; line < logic_.shape.addressLines; ++line) {
    // The reset input may itself be an address line; it is then kept out of inputs_, as state
    // lines are, and its level is set through SetReset.
    const bool reset = static_cast<std::size_t>(line) < names.size() && HasReset() &&
                       names[static_cast<std::size_t>(line)] == logic_.sequential.resetInput;
    if (reset) resetLine_ = line;
    if (!reset && !simulator_->IsStateLine(line)) {
      inputs_.push_back(line);
      simulator_->SetInput(line, TLevel::lvLow);
    }
  }
  // Released is the opposite of the active level: high for an active-low reset.
  if (HasReset())
    simulator_->SetReset(logic_.sequential.resetActiveLow ? TLevel::lvHigh : TLevel::lvLow);
  Record('0');
}

// Defined here, where TSimulator is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
TStepRun::~TStepRun() = default;

// A line at an unknown level goes high, as only a high one goes low.
void TStepRun::Toggle(int line) {
  simulator_->SetInput(line,
                       simulator_->Line(line) == TLevel::lvHigh ? TLevel::lvLow : TLevel::lvHigh);
  Record('0');
}

void TStepRun::Clock() {
  simulator_->Clock();
  Record('C');
}

// With a reset input, a pulse on it (two steps); without, the registers set to 0.
void TStepRun::Reset() {
  if (HasReset()) {
    const bool low = logic_.sequential.resetActiveLow;
    simulator_->SetReset(low ? TLevel::lvLow : TLevel::lvHigh);
    Record('0');
    simulator_->SetReset(low ? TLevel::lvHigh : TLevel::lvLow);
    Record('0');
    return;
  }
  for (std::size_t reg = 0; reg < logic_.sequential.registers.size(); ++reg)
    simulator_->Preload(reg, TLevel::lvLow);
  Record('P');
}

void TStepRun::Record(char clock) {
  const logic::TBits address = simulator_->Address();
  const logic::TBits word = simulator_->Word();
  const logic::TBits registers = simulator_->Registers();
  TStep step;
  step.address = address.value;
  step.addressUnknown = address.unknown;
  step.word = word.value;
  step.wordUnknown = word.unknown;
  step.registers = registers.value;
  step.registersUnknown = registers.unknown;
  const TLevel reset = simulator_->ResetLevel();
  // An unknown reset level matches neither side and counts as not asserted.
  step.resetAsserted =
      HasReset() && reset == (logic_.sequential.resetActiveLow ? TLevel::lvLow : TLevel::lvHigh);
  step.clock = clock;
  steps_.push_back(step);
}

std::optional<std::uint64_t> TStepRun::StateCode() const { return simulator_->StateCode(); }

std::string TStepRun::StateName() const { return simulator_->StateName(); }

std::string TStepRun::ClockName() const {
  const auto taken = [&](const std::string& name) {
    const auto in = [&](const std::vector<std::string>& names) {
      return std::find(names.begin(), names.end(), name) != names.end();
    };
    return in(logic_.names.address) || in(logic_.names.data) ||
           std::any_of(logic_.names.fields.begin(), logic_.names.fields.end(),
                       [&](const logic::TField& field) { return field.name == name; }) ||
           std::any_of(logic_.sequential.registers.begin(), logic_.sequential.registers.end(),
                       [&](const logic::TRegister& reg) { return reg.name == name; }) ||
           name == logic_.sequential.resetInput;
  };
  std::string name = "CLK";
  while (taken(name)) name += '_';
  return name;
}

std::string TStepRun::Vectors() const {
  const std::vector<std::string>& address = logic_.names.address;
  const std::vector<std::string>& data = logic_.names.data;
  const std::vector<logic::TRegister>& registers = logic_.sequential.registers;
  std::vector<std::string> order;
  std::vector<int> inputs; // the named ones
  for (const int line : inputs_) {
    // ORDER lists lines by name, so an unnamed input gets no column; inputs keeps those that do,
    // for the rows below.
    if (static_cast<std::size_t>(line) >= address.size() || address[line].empty()) continue;
    inputs.push_back(line);
    order.push_back(address[line]);
  }
  if (HasReset()) order.push_back(logic_.sequential.resetInput);
  const bool clocked = !registers.empty();
  if (clocked) order.push_back(ClockName());
  for (const logic::TRegister& reg : registers) order.push_back(reg.name);
  std::vector<int> outputs;
  for (int bit = 0; bit < logic_.shape.dataBits && static_cast<std::size_t>(bit) < data.size();
       ++bit) {
    // A data line whose name already has a column, such as a register's, is skipped so that it is
    // not listed twice.
    if (data[bit].empty() || std::find(order.begin(), order.end(), data[bit]) != order.end())
      continue;
    outputs.push_back(bit);
    order.push_back(data[bit]);
  }

  std::string text = "/* Uma execução passo a passo: cada vetor espera o que o chip fez. */\n";
  text += "ORDER: ";
  for (std::size_t i = 0; i < order.size(); ++i) text += (i == 0 ? "" : ", ") + order[i];
  text += ";\nVECTORS:\n";
  const bool low = logic_.sequential.resetActiveLow;
  for (const TStep& step : steps_) {
    std::string line;
    const auto put = [&](char value) {
      if (!line.empty()) line += ' ';
      line += value;
    };
    for (const int input : inputs) put(((step.address >> input) & 1) != 0 ? '1' : '0');
    // Turns asserted back into a level: active low gives 0 when asserted and 1 when released,
    // active high the reverse.
    if (HasReset()) put(step.resetAsserted != low ? '1' : '0');
    if (clocked) put(step.clock);
    // Bit n of the snapshot's registers belongs to register n.
    for (std::size_t reg = 0; reg < registers.size(); ++reg) {
      const auto bit = static_cast<int>(reg);
      // A preload's vector gives the registers their value; the others expect it.
      if (step.clock == 'P')
        put('0');
      else
        put(Expect(LevelOf(step.registers, step.registersUnknown, bit)));
    }
    for (const int bit : outputs) put(Expect(LevelOf(step.word, step.wordUnknown, bit)));
    text += line + '\n';
  }
  return text;
}
