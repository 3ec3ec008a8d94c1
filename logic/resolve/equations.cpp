// Each equation by what it gives: a data bit's function (a sum of products a
// cube at a time, anything else as steps), a register's input, the board's
// reset, or a note for what a PROM does not hold.

#include "logic/resolve/resolve.h"

#include <bit>

namespace prombin::logic::detail {

namespace {

// The address line each of the first 64 texts names (-1 none), and whether it
// is an active-low pin's; false when a name of the products is no address line.
bool ProductsOverLines(const std::vector<TProduct>& products, const TResolution& resolution,
                       std::vector<int>& lines, std::uint64_t& inverted) {
  // Bit t stands for parsed.texts[t], so the union of the care masks picks out the texts some
  // product tests; the others are never looked up and keep -1.
  std::uint64_t names = 0;
  for (const TProduct& product : products) names |= product.care;
  lines.assign(64, -1);
  inverted = 0;
  for (; names != 0; names &= names - 1) {
    const int text = std::countr_zero(names);
    const TSymbols& symbols = resolution.compiler.symbols;
    const auto found = symbols.find(resolution.parsed.texts[static_cast<std::size_t>(text)]);
    // False sends EvaluateInto to the nodes instead, where the compiler can substitute an
    // equation's name or place a fault at the name itself.
    if (found == symbols.end() || found->second.kind != TSymbolKind::skAddress) return false;
    lines[static_cast<std::size_t>(text)] = found->second.index;
    if (found->second.inverted) inverted |= std::uint64_t{1} << text;
  }
  return true;
}

// Each product's addresses set in on, one cube a product.
void AddProducts(const std::vector<TProduct>& products, const std::vector<int>& lines,
                 std::uint64_t inverted, int addressLines, std::vector<std::uint64_t>& on) {
  for (const TProduct& product : products) {
    TCube cube;
    // An active-low pin's variable is true when its line is low, so its tested level is flipped;
    // the AND with care keeps untested names out. With care 11, value 01 and inverted 10 the
    // result is 11: both lines must be high.
    const std::uint64_t value = product.value ^ (inverted & product.care);
    for (std::uint64_t names = product.care; names != 0; names &= names - 1) {
      const int text = std::countr_zero(names);
      const auto bit = std::uint32_t{1} << lines[static_cast<std::size_t>(text)];
      cube.care |= bit;
      if ((value >> text) & 1) cube.value |= bit;
    }
    AddCube(cube, addressLines, on);
  }
}

// The function of an equation into bit; invert: the line is low when it holds.
void EvaluateInto(TEquation& equation, TResolution& resolution, TBitFunction& bit, bool invert) {
  TExpression& expression = equation.expression;
  std::vector<int> lines;
  std::uint64_t inverted = 0;
  // The order of the tests matters: an equation marked reread skips the lookup, and a lookup that
  // succeeds has filled lines and inverted for AddProducts at the end.
  if (expression.summed &&
      (expression.reread || !ProductsOverLines(expression.products, resolution, lines, inverted))) {
    // What the products cannot say (and any fault's place) comes from the nodes of the whole.
    TExpression whole;
    if (!ReparseEquation(resolution.compiler.Text(), equation, resolution.parsed, whole)) {
      resolution.faults.Add(At(equation.start.where, NotReadAgain(equation.target.text)));
      return;
    }
    expression = std::move(whole);
  }
  std::vector<TStep>& steps = resolution.steps;
  // Compile runs even when earlier equations failed, so that this one's fault is collected too;
  // only the evaluation further down is skipped. A silent failure adds nothing, as the unknown
  // name follows from a faulty declaration.
  if (!expression.nodes.empty() && !resolution.compiler.Compile(expression, steps)) {
    if (!resolution.compiler.silent) resolution.faults.Add(resolution.result.fault);
    return;
  }
  if (!resolution.faults.Empty()) return; // no image comes of it: only the faults matter
  const int addressLines = resolution.result.logic.shape.addressLines;
  bit.on.assign(WordsOf(addressLines), 0);
  // No data columns are handed over, so the steps must hold no opData; the compiler emits one only
  // when dataAllowed is set.
  if (!expression.nodes.empty()) Evaluate(steps, bit.on.size(), {}, bit.on.data());
  AddProducts(expression.products, lines, inverted, addressLines, bit.on);
  if (invert) {
    for (std::uint64_t& word : bit.on) word = ~word;
  }
  // Inverting also sets the bits past the last address, so the mask comes after it. With 3 address
  // lines, inverting 0F sets every bit above the low four, and only the low 8 bits are kept: F0.
  bit.on.back() &= LastWordMask(addressLines);
}

// An equation that gives no data line: an intermediate name (used elsewhere),
// an output DATA leaves out (a note, in a source with pins), or a fault.
void NoDataLine(const TEquation& equation, std::size_t index, TResolution& resolution) {
  const std::string& name = equation.target.text;
  const TSymbols& symbols = resolution.compiler.symbols;
  const auto found = symbols.find(name);
  if (found != symbols.end() && found->second.kind == TSymbolKind::skEquation) {
    if (static_cast<std::size_t>(found->second.index) != index) {
      resolution.faults.Add(At(equation.target.where, "segunda equação para " + name));
    } else if (resolution.FromPins() && !resolution.used.contains(name)) {
      resolution.Note(equation.target.where, name + " não está em DATA: sua equação fica de fora");
    } else if (!resolution.FromPins() && !resolution.used.contains(name) &&
               !resolution.compiler.quietUnknown) {
      // Without pins, a target that no expression uses is taken for an unknown name, unless a
      // faulty declaration may explain it.
      resolution.faults.Add(At(equation.target.where, "nome desconhecido: " + name));
    }
    // An intermediate in use ends here without being evaluated: TCompiler::Substitute puts its
    // steps into each expression that names it.
    return;
  }
  if (resolution.FromPins()) {
    resolution.Note(equation.target.where, name + " não está em DATA: sua equação fica de fora");
    return;
  }
  if (found == symbols.end() || found->second.kind == TSymbolKind::skConstant) {
    if (!resolution.compiler.quietUnknown) {
      resolution.faults.Add(At(equation.target.where, "nome desconhecido: " + name));
    }
    return;
  }
  resolution.faults.Add(At(equation.target.where,
                           name + (found->second.kind == TSymbolKind::skAddress
                                       ? " é uma linha de endereço; só os bits de dados têm equação"
                                       : " é um campo; só os bits de dados têm equação")));
}

// A data line's function: polarity from the equation ("/NAME = ...") and the
// pin ("PIN 19 = !NAME"), a register's input when either says so.
void DataEquation(TEquation& equation, std::size_t index, TResolution& resolution) {
  const auto data = resolution.dataOf.find(equation.target.text);
  if (data == resolution.dataOf.end()) {
    NoDataLine(equation, index, resolution);
    return;
  }
  const auto bitIndex = static_cast<std::size_t>(data->second);
  const bool registered = resolution.roles[index] == TRole::roRegistered;
  // The flag may already be set before any equation is handled, by a ".d" in DATA; a plain
  // equation cannot then feed the bit.
  if (resolution.registered[bitIndex] && !registered) {
    resolution.faults.Add(At(equation.target.where,
                             equation.target.text + ".d em DATA pede um registrador: " +
                                 equation.target.text + ".d = ..."));
    return;
  }
  TBitFunction& bit = resolution.result.logic.bits[bitIndex];
  if (bit.given) {
    resolution.faults.Add(At(equation.target.where, "segunda equação para " + equation.target.text));
    return;
  }
  // Set before evaluating, so an equation that fails still claims its bit and a later one is
  // reported as the second.
  bit.given = true;
  resolution.registered[bitIndex] = resolution.registered[bitIndex] || registered;
  // Two inversions cancel: /Q = A on a pin declared !Q stores A as it is, while either one alone
  // stores its complement.
  const bool invert = equation.activeLow != resolution.PinLow(equation.target.text);
  resolution.result.activeLow[bitIndex] = invert;
  EvaluateInto(equation, resolution, bit, invert);
}

// "NAME.AR = [!]INPUT": the board's signal that clears the registers.
void ResetEquation(const TEquation& equation, TResolution& resolution) {
  // Nodes come in postfix order, so RST is one name node and !RST is that node followed by nkNot;
  // a longer expression is not accepted as a single signal.
  const std::vector<TNode>& nodes = equation.expression.nodes;
  const bool single = !nodes.empty() && nodes[0].kind == TNodeKind::nkName &&
                      (nodes.size() == 1 || (nodes.size() == 2 && nodes[1].kind == TNodeKind::nkNot));
  TSequential& sequential = resolution.result.logic.sequential;
  const std::string input = single ? resolution.parsed.texts[nodes[0].text] : "";
  if (!single || (!sequential.resetInput.empty() && sequential.resetInput != input)) {
    resolution.Note(equation.target.where,
                    equation.target.text + "." + equation.extension +
                        (single ? ": uma segunda entrada de reset; vale a primeira, " +
                                      sequential.resetInput
                                : ": o reset precisa ser um nome (o sinal da placa); fica de fora"));
    return;
  }
  sequential.resetInput = input;
  // The same cancelling as for data: !RST on a plain pin is active low, but on a pin declared !RST
  // it is active high.
  sequential.resetActiveLow = (nodes.size() == 2) != resolution.PinLow(input);
}

// The expression is not looked at for these roles; the role alone decides between a note, a fault
// and nothing.
void OtherEquation(const TEquation& equation, TRole role, TResolution& resolution) {
  const std::string name = equation.target.text + (equation.extension.empty() ? "" : ".") +
                           equation.extension;
  switch (role) {
  case TRole::roEnable:
    resolution.Note(equation.target.where,
                    name + " fica de fora: o pino de habilitação da PROM faz esse papel");
    return;
  case TRole::roIgnored:
    resolution.Note(equation.target.where, name + " fica de fora: uma PROM não tem o que ela diz");
    return;
  case TRole::roNotDRegister:
    resolution.faults.Add(At(equation.target.where,
                             name + ": flip-flop que não é D; uma PROM alimenta registradores D "
                                    "(NOME.d)"));
    return;
  default:
    return;
  }
}

// The registers of the data lines that feed one, and the $DEFINE constants (state codes).
void Sequential(TResolution& resolution) {
  TLogic& logic = resolution.result.logic;
  for (std::size_t bit = 0; bit < resolution.registered.size(); ++bit) {
    if (!resolution.registered[bit]) continue;
    const std::string& name = logic.names.data[bit];
    // The register is named without its extension, Q0.D becoming Q0, because that is the name an
    // address line reads it back by. stateLine stays -1 when no address line has that name.
    TRegister reg{static_cast<int>(bit), -1, name.substr(0, name.find('.'))};
    const auto line = resolution.compiler.symbols.find(reg.name);
    if (line != resolution.compiler.symbols.end() &&
        line->second.kind == TSymbolKind::skAddress) {
      reg.stateLine = line->second.index;
    }
    logic.sequential.registers.push_back(std::move(reg));
  }
  for (const TDefine& define : resolution.parsed.defines) {
    TConstant value;
    // A constant with X digits covers several values and so is no state code; it is passed over
    // quietly, as is a define that is not a number.
    if (define.value.kind == TTok::tkNumber && ReadConstant(define.value.text, value) &&
        value.dontCare == 0) {
      logic.sequential.stateNames.emplace_back(define.name.text, value.value);
    }
  }
}

} // namespace

TRole RoleOf(const TEquation& equation, TDialect dialect) {
  const std::string& extension = equation.extension;
  const bool galasm = dialect == TDialect::dlGalasm;
  if (extension.empty()) {
    if (galasm && (equation.target.text == "AR" || equation.target.text == "SP")) {
      return TRole::roIgnored;
    }
    return equation.registered ? TRole::roRegistered : TRole::roValue;
  }
  if (extension == "D") return TRole::roRegistered;
  if (extension == "OE" || (galasm && extension == "E")) return TRole::roEnable;
  if (extension == "AR" || extension == "ARST") return TRole::roReset;
  // CUPL returns before the tests below because the same letters differ: R and T give
  // roNotDRegister there, while in the other dialects R marks a registered output and T an
  // ordinary value.
  if (dialect == TDialect::dlCupl) {
    if (extension == "T" || extension == "J" || extension == "K" || extension == "S" ||
        extension == "R") {
      return TRole::roNotDRegister;
    }
    return TRole::roIgnored;
  }
  if (extension == "R") return TRole::roRegistered;
  if (extension == "T") return TRole::roValue;
  return TRole::roIgnored;
}

void ResolveEquations(TResolution& resolution) {
  TLogic& logic = resolution.result.logic;
  logic.bits.assign(static_cast<std::size_t>(logic.shape.dataBits), TBitFunction{});
  resolution.result.activeLow.assign(static_cast<std::size_t>(logic.shape.dataBits), false);
  // resize keeps the flags already set, unlike the two assigns above, and DataEquation relies on
  // them.
  resolution.registered.resize(static_cast<std::size_t>(logic.shape.dataBits), false);
  std::vector<TEquation>& equations = resolution.parsed.equations;
  for (std::size_t i = 0; i < equations.size(); ++i) {
    const TRole role = resolution.roles[i];
    if (role == TRole::roValue || role == TRole::roRegistered) {
      DataEquation(equations[i], i, resolution);
    } else if (role == TRole::roReset) {
      ResetEquation(equations[i], resolution);
    } else {
      OtherEquation(equations[i], role, resolution);
    }
  }
  // Last, because DataEquation sets the flags that the list of registers is made from.
  Sequential(resolution);
}

} // namespace prombin::logic::detail
