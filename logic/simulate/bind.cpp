// The names of a vector file against a logic: its file's fields, then the
// address lines, data lines, registers and reset, then the logic's fields;
// one unknown name may be the clock.

#include "logic/simulate/bind.h"

#include <algorithm>

namespace prombin::logic::detail::simulate {

namespace {

using TKind = TSignalBit::TKind;

// Registers past this many are not the board's: a PROM has at most 8 data bits.
constexpr std::size_t kMaxRegisters = 32;

TSignalBit Bit(TKind kind, std::size_t index) { return {kind, static_cast<std::uint8_t>(index)}; }

} // namespace

TColumn ColumnOf(const TSignal& signal) {
  TColumn column{true, true, true, false};
  for (const TSignalBit bit : signal.bits) {
    column.drive &= bit.kind == TKind::skInput || bit.kind == TKind::skReset;
    column.observe &= bit.kind == TKind::skOutput || bit.kind == TKind::skRegister;
    column.registers &= bit.kind == TKind::skRegister;
    column.clock |= bit.kind == TKind::skClock;
  }
  return column;
}

bool Fits(const TQuotedValue& value, const TSignal& signal) {
  std::uint64_t lines = 0;
  for (const std::uint8_t bit : signal.valueBits) lines |= std::uint64_t{1} << bit;
  return value.whole != 0 || (value.value & ~lines) == 0;
}

std::string TooWide(const TQuotedValue& value, const TSignal& signal) {
  if (!signal.field) return "o valor " + value.text + " não cabe em " + signal.name + " (1 bit)";
  std::string bits;
  for (const std::uint8_t bit : signal.valueBits) bits += (bits.empty() ? "" : ", ") + std::to_string(bit);
  return "o valor " + value.text + " tem um 1 onde " + signal.name + " não tem linha (bits " + bits + ")";
}

std::vector<std::uint8_t> ValueBits(const std::vector<std::string>& names) {
  std::vector<std::uint8_t> bits;
  std::uint64_t taken = 0;
  for (const std::string& name : names) {
    std::size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9') --digits;
    const std::size_t count = name.size() - digits;
    const unsigned number = count == 0 || count > 2 ? 64 : static_cast<unsigned>(std::stoul(name.substr(digits)));
    if (digits == 0 || number >= kMaxFieldBits || ((taken >> number) & 1) != 0) {
      bits.clear();
      break;
    }
    taken |= std::uint64_t{1} << number;
    bits.push_back(static_cast<std::uint8_t>(number));
  }
  if (bits.size() == names.size()) return bits;
  for (std::size_t i = names.size(); i-- > 0;) bits.push_back(static_cast<std::uint8_t>(i));
  return bits;
}

TBinder::TBinder(const TLogic& logic, const TVectorFile& file, TFaultList& faults)
    : logic_(logic), file_(file), faults_(faults) {
  const int lines = std::clamp(logic.shape.addressLines, 0, kMaxAddressLines);
  dataBits_ = std::clamp(logic.shape.dataBits, 0, kMaxDataBits);
  stateOf_.assign(static_cast<std::size_t>(lines), -1);
  const std::vector<TRegister>& registers = logic.sequential.registers;
  for (std::size_t r = 0; r < registers.size() && r < kMaxRegisters; ++r) {
    const int line = registers[r].stateLine;
    if (line >= 0 && line < lines) stateOf_[static_cast<std::size_t>(line)] = static_cast<int>(r);
  }
}

bool TBinder::Order(std::vector<TSignal>& signals, int& clock) {
  bool ok = true;
  for (const std::uint32_t item : file_.signals) {
    TSignal signal;
    ok &= Resolve(file_.order[item].name, signal, &clock, static_cast<int>(signals.size()));
    signals.push_back(std::move(signal));
  }
  return ok;
}

bool TBinder::Conditions(std::vector<TSignal>& signals) {
  bool ok = true;
  for (const TCondition& condition : file_.conditions) {
    TSignal signal;
    bool bound = Resolve(condition.name, signal, nullptr, -1);
    if (bound && condition.symbol != '\'' && signal.bits.size() != 1) {
      Fault(condition.name, "compare o campo " + signal.name + " com um número entre aspas ('3')");
      bound = false;
    }
    if (bound && condition.symbol == '\'' && !Fits(condition.value, signal)) {
      faults_.Add(condition.name.line, condition.valueColumn, TooWide(condition.value, signal));
      bound = false;
    }
    ok &= bound;
    signals.push_back(std::move(signal));
  }
  return ok;
}

bool TBinder::Values(const std::vector<TSignal>& signals, int clock) {
  std::vector<TColumn> columns;
  for (const TSignal& signal : signals) columns.push_back(ColumnOf(signal));
  bool ok = true;
  for (const TVector& vector : file_.vectors) {
    const bool preload = clock >= 0 && file_.values[vector.first + static_cast<std::size_t>(clock)].symbol == 'P';
    for (std::size_t s = 0; s < signals.size(); ++s) {
      const TVectorValue& value = file_.values[vector.first + s];
      std::string error = Check(signals[s], columns[s], value, preload);
      if (!error.empty()) {
        faults_.Add(vector.line, value.column, std::move(error));
        ok = false;
      }
    }
  }
  return ok;
}

// An address line: an input, the reset input, or a register's present state.
std::optional<TSignalBit> TBinder::LineBit(int line) const {
  if (line < 0 || static_cast<std::size_t>(line) >= stateOf_.size()) return std::nullopt;
  const auto index = static_cast<std::size_t>(line);
  if (stateOf_[index] >= 0) return Bit(TKind::skRegister, static_cast<std::size_t>(stateOf_[index]));
  const std::vector<std::string>& names = logic_.names.address;
  const std::string& reset = logic_.sequential.resetInput;
  if (!reset.empty() && index < names.size() && names[index] == reset) return Bit(TKind::skReset, 0);
  return Bit(TKind::skInput, index);
}

// A data line: the register's output when the line carries the register's
// own name (a registered output), else the bit the PROM drives.
std::optional<TSignalBit> TBinder::DataBit(const std::string& name) const {
  const std::vector<std::string>& data = logic_.names.data;
  const std::vector<TRegister>& registers = logic_.sequential.registers;
  for (std::size_t b = 0; b < data.size() && b < static_cast<std::size_t>(dataBits_); ++b) {
    if (data[b] != name) continue;
    for (std::size_t r = 0; r < registers.size() && r < kMaxRegisters; ++r) {
      if (registers[r].dataBit == static_cast<int>(b) && registers[r].name == name) {
        return Bit(TKind::skRegister, r);
      }
    }
    return Bit(TKind::skOutput, b);
  }
  return std::nullopt;
}

// A register by its name (its output), or "NAME.d" (its D line, the PROM's bit).
std::optional<TSignalBit> TBinder::RegisterBit(const std::string& name) const {
  const std::vector<TRegister>& registers = logic_.sequential.registers;
  for (std::size_t r = 0; r < registers.size() && r < kMaxRegisters; ++r) {
    const TRegister& reg = registers[r];
    if (reg.name == name) return Bit(TKind::skRegister, r);
    if (name.size() == reg.name.size() + 2 && name.starts_with(reg.name) &&
        (name.ends_with(".d") || name.ends_with(".D")) && reg.dataBit >= 0 && reg.dataBit < dataBits_) {
      return Bit(TKind::skOutput, static_cast<std::size_t>(reg.dataBit));
    }
  }
  return std::nullopt;
}

std::optional<TSignalBit> TBinder::Single(const std::string& name) const {
  const std::vector<std::string>& address = logic_.names.address;
  for (std::size_t i = 0; i < address.size() && i < stateOf_.size(); ++i) {
    if (address[i] == name) return LineBit(static_cast<int>(i));
  }
  if (const std::optional<TSignalBit> bit = DataBit(name)) return bit;
  if (const std::optional<TSignalBit> bit = RegisterBit(name)) return bit;
  if (!logic_.sequential.resetInput.empty() && name == logic_.sequential.resetInput) {
    return Bit(TKind::skReset, 0);
  }
  return std::nullopt;
}

bool TBinder::FileField(const TVectorField& field, TSignal& signal) {
  signal.field = true;
  std::vector<std::string> names;
  for (const TVectorName& member : field.members) names.push_back(member.text);
  signal.valueBits = ValueBits(names);
  bool ok = true;
  for (const TVectorName& member : field.members) {
    if (const std::optional<TSignalBit> bit = Single(member.text)) {
      signal.bits.push_back(*bit);
    } else {
      Fault(member, "nome desconhecido no campo " + field.name.text + ": " + member.text);
      ok = false;
    }
  }
  return ok;
}

// A FIELD of the description, or a SEQUENCE's state field.
bool TBinder::LogicField(const std::string& name, TSignal& signal) const {
  const TField* found = nullptr;
  for (const TField& field : logic_.names.fields) {
    if (field.name == name) {
      found = &field;
      break;
    }
  }
  const std::optional<TField>& state = logic_.sequential.stateField;
  if (found == nullptr && state && state->name == name) found = &*state;
  if (found == nullptr || found->lines.empty()) return false;
  for (const int line : found->lines) {
    const std::optional<TSignalBit> bit = LineBit(line);
    if (!bit) return false;
    signal.bits.push_back(*bit);
  }
  // The description's own reading of its field's values, when it gives one that fits here.
  const std::vector<int>& given = found->valueBits;
  const bool usable = given.size() == found->lines.size() &&
                      std::all_of(given.begin(), given.end(),
                                  [](int bit) { return bit >= 0 && bit < static_cast<int>(kMaxFieldBits); });
  for (std::size_t i = 0; i < found->lines.size(); ++i) {
    signal.valueBits.push_back(static_cast<std::uint8_t>(usable ? given[i] : found->lines.size() - 1 - i));
  }
  signal.field = true;
  return true;
}

// With clock, an unknown name is the clock: once, and only when there are registers.
bool TBinder::Resolve(const TVectorName& name, TSignal& signal, int* clock, int index) {
  signal.name = name.text;
  for (const TVectorField& field : file_.fields) {
    if (field.name.text == name.text) return FileField(field, signal);
  }
  if (const std::optional<TSignalBit> bit = Single(name.text)) {
    signal.bits.push_back(*bit);
    signal.valueBits.push_back(0);
    return true;
  }
  if (LogicField(name.text, signal)) return true;
  signal.bits.clear();
  signal.valueBits.clear();
  if (clock != nullptr && !logic_.sequential.registers.empty() && *clock < 0) {
    *clock = index;
    signal.bits.push_back({TKind::skClock, 0});
    signal.valueBits.push_back(0);
    return true;
  }
  Fault(name, Unknown(name, clock));
  return false;
}

std::string TBinder::Unknown(const TVectorName& name, const int* clock) const {
  std::string message = "nome desconhecido: " + name.text;
  if (clock == nullptr) return message;
  if (logic_.sequential.registers.empty()) {
    return message + " (a descrição não tem registradores, linhas .d: não há relógio)";
  }
  return message + " (o relógio é " +
         file_.order[file_.signals[static_cast<std::size_t>(*clock)]].name.text + ")";
}

// Empty when value fits its column, else the fault.
std::string TBinder::Check(const TSignal& signal, const TColumn& column, const TVectorValue& value,
                           bool preload) const {
  const char symbol = value.symbol;
  if (column.clock) {
    if (std::string_view("01CKP").find(symbol) != std::string_view::npos) return {};
    return signal.name + " é o relógio: 0, 1, C (um pulso), K (um pulso invertido) ou P (carga)";
  }
  if (symbol == 'C' || symbol == 'K' || symbol == 'P') {
    if (logic_.sequential.registers.empty()) {
      return std::string(1, symbol) + " só vale no relógio, e a descrição não tem registradores "
                                      "(linhas .d)";
    }
    return std::string(1, symbol) + " só vale na coluna do relógio; " + signal.name +
           " não é o relógio";
  }
  const bool load = preload && column.registers;
  if (symbol == '\'' || symbol == '"') return CheckQuoted(signal, column, value, load);
  return CheckSymbol(signal, column, symbol, load);
}

std::string TBinder::CheckQuoted(const TSignal& signal, const TColumn& column,
                                 const TVectorValue& value, bool load) const {
  const std::string& name = signal.name;
  const TQuotedValue& quoted = file_.quoted[value.index];
  if (value.symbol == '\'' && !column.drive && !load) {
    return column.observe ? name + " é uma saída: dê o valor esperado entre aspas duplas (\"5\")"
                          : name + " mistura entradas e saídas: não recebe valor";
  }
  if (value.symbol == '"' && !column.observe) {
    return column.drive ? name + " é uma entrada: dê o valor entre aspas simples ('5')"
                        : name + " mistura entradas e saídas: não tem valor esperado";
  }
  if (value.symbol == '\'' &&
      (quoted.whole == '*' || quoted.whole == 'Z' || (quoted.floating | quoted.ignored) != 0)) {
    return "Z e * não valem numa entrada: " + quoted.text + " (dígitos e X)";
  }
  if (!Fits(quoted, signal)) return TooWide(quoted, signal);
  return {};
}

std::string TBinder::CheckSymbol(const TSignal& signal, const TColumn& column, char symbol,
                                 bool load) const {
  const std::string& name = signal.name;
  if (symbol == '*' || symbol == 'N') {
    return column.drive ? name + " é uma entrada: 0, 1 ou X" : std::string();
  }
  if (signal.bits.size() > 1) {
    return "o campo " + name + " recebe um valor entre aspas: '5' nas entradas, \"5\" nas saídas";
  }
  if (symbol == '0' || symbol == '1') {
    if (column.drive || load) return {};
    if (column.registers) return name + " é um registrador: 0 e 1 só numa carga (P no relógio)";
    return name + " é uma saída: H, L, X, Z, * ou N";
  }
  if (symbol == 'X' || column.observe) return {};
  return name + " é uma entrada: 0, 1 ou X";
}

} // namespace prombin::logic::detail::simulate
