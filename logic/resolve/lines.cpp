// Which name is which line: ADDRESS and DATA (the text's, or a side file's
// in their place), else a source's pins in pin order (with a note), else A0…
// and D0…; the part's shape; each name's symbol, declared once.

#include "logic/resolve/resolve.h"

#include <algorithm>
#include <bit>
#include <cctype>

namespace prombin::logic::detail {

namespace {

std::string LinesOf(const TChipShape& shape) {
  return shape.part.empty() ? "da PROM" : "do " + shape.part;
}

bool GivesValue(TRole role) { return role == TRole::roValue || role == TRole::roRegistered; }

// "Q0.d" to "Q0"; extension: what came after the dot, empty without one.
std::string BaseOf(std::string_view name, std::string* extension = nullptr) {
  const std::size_t dot = name.find('.');
  if (extension != nullptr) *extension = dot == std::string_view::npos ? "" : name.substr(dot + 1);
  return std::string(name.substr(0, dot));
}

// Declares names; the fault names the second of two.
bool Declare(TSymbols& symbols, const TName& name, TSymbol symbol, TFaults& faults) {
  if (!symbols.emplace(name.text, symbol).second) {
    faults.Add(At(name.where, "nome declarado duas vezes: " + name.text));
    return false;
  }
  return true;
}

// The number a name ends in (at most 31, as a value has 32 bits), or -1.
int IndexOf(std::string_view name) {
  std::size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  if (digits == name.size() || name.size() - digits > 2) return -1;
  const int index = std::stoi(std::string(name.substr(digits)));
  return index <= 31 ? index : -1;
}

// CUPL's rule: where every name of the field ends in its own number, bit n of
// a value is compared with the line whose name ends in n. Otherwise by place
// (empty), with a note where some names have numbers.
std::vector<int> ValueBits(const TFieldDeclaration& declaration, std::vector<TFault>* notes) {
  std::vector<int> bits;
  std::uint32_t seen = 0;
  bool some = false;
  bool all = true;
  for (const TName& member : declaration.members) {
    const int index = IndexOf(member.text);
    some = some || index >= 0;
    all = all && index >= 0 && ((seen >> index) & 1) == 0;
    if (!all) continue;
    seen |= std::uint32_t{1} << index;
    bits.push_back(index);
  }
  if (all) return bits;
  if (some && notes != nullptr) {
    notes->push_back(At(declaration.name.where,
                        "o campo " + declaration.name.text +
                            " tem nomes sem número próprio: seus valores contam pela posição, o "
                            "último nome no bit 0"));
  }
  return {};
}

// A field's lines; false, with the fault, at a name that is no address line or is there twice.
// A name nothing declares goes to open, when given, in place of the fault.
bool FieldLines(const TFieldDeclaration& declaration, const TCompiler& compiler, TField& field,
                TFaults& faults, std::vector<std::size_t>* open = nullptr) {
  for (std::size_t i = 0; i < declaration.members.size(); ++i) {
    const TName& member = declaration.members[i];
    const auto found = compiler.symbols.find(member.text);
    if (found == compiler.symbols.end() && open != nullptr) {
      open->push_back(i);
      continue;
    }
    if (found == compiler.symbols.end() || found->second.kind != TSymbolKind::skAddress) {
      if (found != compiler.symbols.end() || !compiler.quietUnknown) {
        faults.Add(At(member.where, (found == compiler.symbols.end()
                                         ? "nome desconhecido: "
                                         : "um campo só junta linhas de endereço: ") +
                                        member.text));
      }
      return false;
    }
    if (std::find(field.lines.begin(), field.lines.end(), found->second.index) !=
        field.lines.end()) {
      faults.Add(At(member.where, "linha repetida no campo " + field.name + ": " + member.text));
      return false;
    }
    field.lines.push_back(found->second.index);
  }
  return true;
}

// A faulty field is left undeclared, and its uses unreported.
void DeclareFields(const TParsed& parsed, TCompiler& compiler, TFaults& faults,
                   std::vector<TFault>* notes) {
  for (const TFieldDeclaration& declaration : parsed.fields) {
    TField field{declaration.name.text, {}, declaration.text};
    std::vector<std::size_t> open;
    if (!FieldLines(declaration, compiler, field, faults, &open)) {
      compiler.quietUnknown = true;
      continue;
    }
    std::vector<int> bits = ValueBits(declaration, open.empty() ? notes : nullptr);
    // Names no pin declares (FIELD address = [A15..0] over pins A15..A12): a
    // field of equations only, whose values leave their bits open; it needs
    // every name's own number, as no place tells a missing line's bit.
    if (!open.empty() && (bits.empty() || open.size() == declaration.members.size())) {
      const TName& unknown = declaration.members[open.front()];
      if (!compiler.quietUnknown) faults.Add(At(unknown.where, "nome desconhecido: " + unknown.text));
      compiler.quietUnknown = true;
      continue;
    }
    for (const std::size_t at : open) field.openBits.emplace_back(bits[at], declaration.members[at].text);
    for (auto at = open.rbegin(); at != open.rend(); ++at) {
      bits.erase(bits.begin() + static_cast<std::ptrdiff_t>(*at));
    }
    const TSymbolKind kind = open.empty() ? TSymbolKind::skField : TSymbolKind::skOpenField;
    if (!Declare(compiler.symbols, declaration.name, {kind, static_cast<int>(compiler.fields.size())},
                 faults)) {
      continue;
    }
    field.valueBits = std::move(bits);
    compiler.fields.push_back(std::move(field));
  }
}

// A side file's names in place of the text's own (its faults said with its own name).
void UseSideNames(TParsed& parsed, const TNames& names) {
  const auto list = [](const std::vector<std::string>& given) {
    std::vector<TName> declared;
    for (const std::string& name : given) {
      if (!name.empty()) declared.push_back({name, {}});
    }
    return declared;
  };
  if (!names.address.empty()) parsed.address = list(names.address);
  if (!names.data.empty()) parsed.data = list(names.data);
  for (const TField& field : names.fields) {
    TFieldDeclaration declaration{{field.name, {}}, {}, field.text};
    for (const int line : field.lines) {
      const auto at = static_cast<std::size_t>(line);
      declaration.members.push_back({at < names.address.size() ? names.address[at] : "", {}});
    }
    parsed.fields.push_back(std::move(declaration));
  }
}

// The names the equations of values read, and the fields' lines: the inputs
// that matter (a clock or a reset no such equation reads is no PROM line).
void CollectUsed(TResolution& resolution) {
  const TParsed& parsed = resolution.parsed;
  for (std::size_t i = 0; i < parsed.equations.size(); ++i) {
    if (!GivesValue(resolution.roles[i])) continue;
    const TExpression& expression = parsed.equations[i].expression;
    for (const TNode& node : expression.nodes) {
      if (node.kind == TNodeKind::nkName) resolution.used.insert(parsed.texts[node.text]);
    }
    std::uint64_t names = 0;
    for (const TProduct& product : expression.products) names |= product.care;
    for (; names != 0; names &= names - 1) {
      resolution.used.insert(parsed.texts[static_cast<std::size_t>(std::countr_zero(names))]);
    }
  }
  for (const TFieldDeclaration& field : parsed.fields) {
    for (const TName& member : field.members) resolution.used.insert(member.text);
  }
  MachineInputs(parsed, resolution.used);
}

// A source's pins to lines where ADDRESS or DATA does not name them: pins an
// equation gives are outputs, the others that an equation reads inputs, each
// in pin order; a registered output read by an equation is an input too (its
// present state), after the others. A note says which lines were taken.
void LinesFromPins(TResolution& resolution) {
  TParsed& parsed = resolution.parsed;
  std::vector<TPin> pins = parsed.pins;
  std::set<std::string, std::less<>> outputs, registered;
  for (std::size_t i = 0; i < parsed.equations.size(); ++i) {
    if (!GivesValue(resolution.roles[i])) continue;
    outputs.insert(parsed.equations[i].target.text);
    if (resolution.roles[i] == TRole::roRegistered) registered.insert(parsed.equations[i].target.text);
  }
  MachineOutputs(parsed, outputs, &registered);
  // A buried register is a line as a pin's register is; any other node is none.
  for (const TPin& node : parsed.nodes) {
    if (registered.contains(node.name.text)) pins.push_back(node);
  }
  std::stable_sort(pins.begin(), pins.end(),
                   [](const TPin& a, const TPin& b) { return a.number < b.number; });
  const auto listed = [](const std::vector<TName>& names) {
    std::string text;
    for (const TName& name : names) text += " " + name.text;
    return text;
  };
  if (!parsed.data) {
    // A registered output is its register's input, "Q.d", as DATA names it.
    std::vector<TName> data;
    for (const TPin& pin : pins) {
      if (!outputs.contains(pin.name.text)) continue;
      data.push_back(pin.name);
      if (registered.contains(pin.name.text)) data.back().text += ".d";
    }
    if (!data.empty()) {
      resolution.Note({}, "sem DATA, as saídas seguem os pinos: DATA" + listed(data));
      parsed.data = std::move(data);
    }
  }
  if (!parsed.address) {
    const auto inData = [&](const std::string& name) {
      return std::any_of(parsed.data->begin(), parsed.data->end(),
                         [&](const TName& data) { return BaseOf(data.text) == name; });
    };
    std::vector<TName> inputs, states;
    for (const TPin& pin : pins) {
      const std::string& name = pin.name.text;
      if (!outputs.contains(name) && !(parsed.data && inData(name)) &&
          resolution.used.contains(name)) {
        inputs.push_back(pin.name);
      }
      if (registered.contains(name) && resolution.used.contains(name)) states.push_back(pin.name);
    }
    inputs.insert(inputs.end(), states.begin(), states.end());
    if (!inputs.empty()) {
      resolution.Note({}, "sem ADDRESS, as entradas que as equações leem seguem os pinos: ADDRESS" + listed(inputs));
      parsed.address = std::move(inputs);
    }
  }
}

// The part's shape: device, else the CHIP line, else a Device the catalogue
// knows, else the ADDRESS names.
bool ShapeOf(TResolution& resolution, const std::optional<TChipShape>& device,
             const TChipLookup& lookup, TChipShape& shape) {
  const TParsed& parsed = resolution.parsed;
  TFaults& faults = resolution.faults;
  if (device) {
    shape = *device;
    return true;
  }
  if (parsed.chip) {
    std::optional<TChipShape> found = lookup ? lookup(parsed.chip->text) : std::nullopt;
    if (!found) {
      faults.Add(At(parsed.chip->where, "peça desconhecida: " + parsed.chip->text +
                                             " (a lista: prombin-cli devices)"));
      resolution.result.unknownPart = true;
      return false;
    }
    shape = *found;
    return true;
  }
  if (parsed.device && lookup) {
    if (std::optional<TChipShape> found = lookup(parsed.device->text)) {
      shape = *found;
      return true;
    }
  }
  if (!parsed.address) {
    // A faulty CHIP or ADDRESS line has said why already.
    if (!parsed.declarationFaulty) {
      faults.Add({0, 0, "sem CHIP, --device ou ADDRESS o tamanho da PROM não é conhecido"});
    }
    return false;
  }
  if (parsed.address->size() > static_cast<std::size_t>(kMaxAddressLines)) {
    const TName& extra = (*parsed.address)[kMaxAddressLines];
    faults.Add(At(extra.where, "mais de " + std::to_string(kMaxAddressLines) +
                                   " linhas de endereço (1 MiB): " + extra.text));
    return false;
  }
  shape = TChipShape{};
  shape.addressLines = static_cast<int>(parsed.address->size());
  shape.dataBits = 8;
  return true;
}

// What a data line's name stands for in an expression: a register's output
// (a fault unless ADDRESS reads it back), in a source with pins the output's
// own equation, else the data bit (a fault).
void DataSymbols(TResolution& resolution) {
  TParsed& parsed = resolution.parsed;
  TSymbols& symbols = resolution.compiler.symbols;
  const std::vector<std::string>& data = resolution.result.logic.names.data;
  resolution.registered.assign(data.size(), false);
  for (std::size_t bit = 0; bit < data.size(); ++bit) {
    std::string extension;
    const std::string base = BaseOf(data[bit], &extension);
    if (base.empty()) continue;
    resolution.dataOf.emplace(base, static_cast<int>(bit));
    resolution.registered[bit] = !extension.empty();
    const auto symbol = symbols.find(base);
    if (symbol == symbols.end() || symbol->second.kind != TSymbolKind::skData) continue;
    for (std::size_t i = 0; i < parsed.equations.size(); ++i) {
      if (parsed.equations[i].target.text != base || !GivesValue(resolution.roles[i])) continue;
      if (resolution.registered[bit] || resolution.roles[i] == TRole::roRegistered) {
        symbol->second = {TSymbolKind::skRegister, static_cast<int>(bit)};
      } else if (resolution.FromPins()) {
        symbol->second = {TSymbolKind::skEquation, static_cast<int>(i)};
      }
      break;
    }
  }
}

// Names an equation gives that are no line: substituted where used. GND and
// VCC are 0 and 1 where nothing else is so named.
void EquationSymbols(TResolution& resolution) {
  const TParsed& parsed = resolution.parsed;
  TSymbols& symbols = resolution.compiler.symbols;
  for (std::size_t i = 0; i < parsed.equations.size(); ++i) {
    if (resolution.roles[i] != TRole::roValue) continue;
    symbols.emplace(parsed.equations[i].target.text,
                    TSymbol{TSymbolKind::skEquation, static_cast<int>(i)});
  }
  symbols.emplace("GND", TSymbol{TSymbolKind::skConstant, 0});
  symbols.emplace("VCC", TSymbol{TSymbolKind::skConstant, 1});
}

} // namespace

void MachineInputs(const TParsed& parsed, TNameSet& used) {
  for (const TTableText& table : parsed.tables) {
    for (const TName& name : table.inputs.names) used.insert(name.text);
  }
  for (const TSequenceText& sequence : parsed.sequences) {
    for (const TName& name : sequence.field.names) used.insert(BaseOf(name.text));
    for (const TPresentText& present : sequence.presents) {
      for (const TSeqStatementText& statement : present.statements) {
        for (const TNode& node : statement.condition.nodes) {
          if (node.kind == TNodeKind::nkName) used.insert(parsed.texts[node.text]);
        }
      }
    }
  }
}

void MachineOutputs(const TParsed& parsed, TNameSet& outputs, TNameSet* registered) {
  for (const std::string& name : parsed.blockOutputs) outputs.insert(BaseOf(name));
  for (const std::string& name : parsed.blockRegisters) {
    outputs.insert(BaseOf(name));
    if (registered != nullptr) registered->insert(BaseOf(name));
  }
}

bool LineNames(std::optional<std::vector<TName>>& declared, int count, char prefix,
               const char* what, const TChipShape& shape, std::vector<std::string>& names,
               TFaults& faults) {
  names.clear();
  bool ok = true;
  if (declared && declared->size() > static_cast<std::size_t>(count)) {
    const TName& extra = (*declared)[static_cast<std::size_t>(count)];
    faults.Add(At(extra.where, "mais nomes que as " + std::to_string(count) + " " + what + " " +
                                   LinesOf(shape) + ": " + extra.text));
    declared->resize(static_cast<std::size_t>(count));
    ok = false;
  }
  if (declared) {
    for (const TName& name : *declared) names.push_back(name.text);
  }
  for (int i = static_cast<int>(names.size()); i < count; ++i) {
    names.push_back(prefix + std::to_string(i));
  }
  return ok;
}

// Declared names, checked for repeats (a name in ADDRESS and DATA both is one
// line read back, when an equation drives it; "Q.d" in DATA beside Q in
// ADDRESS is a register's input and its output, always); the lines after them keep their
// default names. Where none is declared, a default taken by a declared name is
// a fault; where some are, that line goes without a name, with a note.
void DeclareNames(const TParsed& parsed, TNames& names, TCompiler& compiler, TFaults& faults,
                  std::vector<TFault>* notes, const std::set<std::string, std::less<>>* driven) {
  auto& symbols = compiler.symbols;
  if (parsed.address) {
    for (std::size_t i = 0; i < parsed.address->size(); ++i) {
      const TName& name = (*parsed.address)[i];
      const bool inverted = (compiler.invertedLines >> i) & 1;
      (void)Declare(symbols, name, {TSymbolKind::skAddress, static_cast<int>(i), inverted}, faults);
    }
  }
  if (parsed.data) {
    for (std::size_t i = 0; i < parsed.data->size(); ++i) {
      TName name = (*parsed.data)[i];
      std::string extension;
      name.text = BaseOf(name.text, &extension);
      const auto known = symbols.find(name.text);
      if (known != symbols.end() && known->second.kind == TSymbolKind::skAddress &&
          (!extension.empty() || (driven != nullptr && driven->contains(name.text)))) {
        continue;
      }
      (void)Declare(symbols, name, {TSymbolKind::skData, static_cast<int>(i)}, faults);
    }
  }
  const auto declaredAs = [&](const std::string& name) -> const TName* {
    for (const auto* list : {&parsed.address, &parsed.data}) {
      if (!*list) continue;
      for (const TName& named : **list) {
        if (named.text == name) return &named;
      }
    }
    return nullptr;
  };
  const auto defaults = [&](std::vector<std::string>& list, TSymbolKind kind) {
    const bool isAddress = kind == TSymbolKind::skAddress;
    const std::optional<std::vector<TName>>& declared = isAddress ? parsed.address : parsed.data;
    for (std::size_t i = declared ? declared->size() : 0; i < list.size(); ++i) {
      if (symbols.emplace(list[i], TSymbol{kind, static_cast<int>(i)}).second) continue;
      const TName* clash = declaredAs(list[i]);
      if (clash == nullptr) continue;
      if (!declared) {
        faults.Add(At(clash->where, list[i] + " já é o nome de " +
                                        (isAddress ? "uma linha de endereço" : "um bit de dados") +
                                        " (declare os nomes em ADDRESS e DATA)"));
        continue;
      }
      if (notes != nullptr) {
        notes->push_back(At(clash->where, std::string(isAddress ? "a linha de endereço "
                                                                : "o bit de dados ") +
                                              std::to_string(i) + " fica sem nome: " + list[i] +
                                              " já nomeia outra linha"));
      }
      list[i].clear();
    }
  };
  defaults(names.address, TSymbolKind::skAddress);
  defaults(names.data, TSymbolKind::skData);
  DeclareFields(parsed, compiler, faults, notes);
}

bool ResolveLines(TResolution& resolution, const std::optional<TChipShape>& device,
                  const TChipLookup& lookup, const TNames* names) {
  TParsed& parsed = resolution.parsed;
  TLogic& logic = resolution.result.logic;
  TCompiler& compiler = resolution.compiler;
  for (const TEquation& equation : parsed.equations) {
    resolution.roles.push_back(RoleOf(equation, parsed.dialect));
  }
  for (const TPin& pin : parsed.pins) resolution.pinLow[pin.name.text] = pin.activeLow;
  CollectUsed(resolution);
  if (names != nullptr) UseSideNames(parsed, *names);
  if (resolution.FromPins()) LinesFromPins(resolution);
  if (!ShapeOf(resolution, device, lookup, logic.shape)) return false;
  const TChipShape& shape = logic.shape;
  compiler.quietUnknown = parsed.declarationFaulty;
  if (!LineNames(parsed.address, shape.addressLines, 'A', "linhas de endereço", shape,
                 logic.names.address, resolution.faults)) {
    compiler.quietUnknown = true;
  }
  if (!LineNames(parsed.data, shape.dataBits, 'D', "saídas", shape, logic.names.data,
                 resolution.faults)) {
    compiler.quietUnknown = true;
  }
  for (std::size_t line = 0; line < logic.names.address.size(); ++line) {
    if (resolution.PinLow(logic.names.address[line])) compiler.invertedLines |= 1u << line;
  }
  std::set<std::string, std::less<>> driven;
  for (std::size_t i = 0; i < parsed.equations.size(); ++i) {
    if (GivesValue(resolution.roles[i])) driven.insert(parsed.equations[i].target.text);
  }
  MachineOutputs(parsed, driven, nullptr);
  DeclareNames(parsed, logic.names, compiler, resolution.faults, &resolution.result.notes, &driven);
  // A field with lines no pin declares is the equations' alone.
  for (const TField& field : compiler.fields) {
    if (field.openBits.empty()) logic.names.fields.push_back(field);
  }
  DataSymbols(resolution);
  EquationSymbols(resolution);
  return true;
}

} // namespace prombin::logic::detail
