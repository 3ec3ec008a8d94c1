#include "logic/resolve/compile.h"

#include <algorithm>
#include <bit>
#include <cstdio>

namespace prombin::logic::detail {

namespace {

// The bits a field's value is read in: one a line, and all of them.
struct TFieldBits {
  std::vector<int> bits; // of each line, in the field's order
  std::uint64_t members = 0;
  std::uint64_t open = 0; // bits no line carries (openBits)
  int top = 0;           // the highest
};

TFieldBits BitsOf(const TField& field) {
  TFieldBits layout;
  const std::size_t width = field.lines.size();
  for (std::size_t i = 0; i < width; ++i) {
    const int bit = field.valueBits.empty() ? static_cast<int>(width - 1 - i) : field.valueBits[i];
    layout.bits.push_back(bit);
    layout.members |= std::uint64_t{1} << bit;
    layout.top = std::max(layout.top, bit);
  }
  for (const auto& [bit, name] : field.openBits) {
    layout.open |= std::uint64_t{1} << bit;
    layout.top = std::max(layout.top, bit);
  }
  layout.members |= layout.open;
  return layout;
}

// The name of the first bit of open that fixed holds, for the fault: a value
// needs a line no pin declares. Empty when fixed holds none.
std::string FixedOpen(const TField& field, std::uint64_t fixed) {
  for (const auto& [bit, name] : field.openBits) {
    if ((fixed >> bit) & 1) {
      return name + " não é linha da PROM (nenhum pino o declara): o valor de " + field.name +
             " precisa deixá-lo livre (X nesse bit, ou um intervalo que o cubra inteiro)";
    }
  }
  return {};
}

// The cube over the address lines of the values whose bits under fixed equal value's.
TStep CubeCare(const TField& field, const TFieldBits& layout, std::uint64_t fixed) {
  std::uint32_t care = 0;
  for (std::size_t i = 0; i < layout.bits.size(); ++i) {
    if ((fixed >> layout.bits[i]) & 1) care |= std::uint32_t{1} << field.lines[i];
  }
  return {opCubeArg, care};
}

// value's bits on the field's lines; an active-low pin's line is its variable's bit inverted.
TStep CubeValue(const TField& field, const TFieldBits& layout, std::uint64_t value,
                std::uint32_t inverted) {
  std::uint32_t lines = 0;
  for (std::size_t i = 0; i < layout.bits.size(); ++i) {
    const auto line = std::uint32_t{1} << field.lines[i];
    if (((value >> layout.bits[i]) & 1) != 0) lines |= line;
    lines ^= line & inverted;
  }
  return {opCubeArg, lines};
}

// Aligned blocks from low to high, each one cube (at most two a bit), over
// the bits the field has: blocks that fix the same of them are one cube. A
// block that sets a bit the field has no line for holds none of its values
// (with [A2, A0], 2 and 3 are no values of the field: [1..4] is 1 and 4).
std::string Range(const TField& field, const TFieldBits& layout, std::uint64_t low, std::uint64_t high,
                  std::uint32_t inverted, std::vector<TStep>& steps) {
  const std::size_t counted = steps.size();
  steps.push_back({opCubes, 0});
  const std::uint64_t all = (std::uint64_t{2} << layout.top) - 1;
  std::uint64_t at = low;
  while (true) {
    std::uint64_t size = at == 0 ? all + 1 : at & (~at + 1);
    while (at + size - 1 > high) size >>= 1;
    if ((at & ~(size - 1) & ~layout.members) != 0) {
      if (at + size - 1 == high) break;
      at += size;
      continue;
    }
    if (const std::string why = FixedOpen(field, all & ~(size - 1)); !why.empty()) return why;
    const TStep care = CubeCare(field, layout, all & ~(size - 1));
    TStep value = CubeValue(field, layout, at, inverted);
    value.arg &= care.arg;
    bool known = false;
    for (std::size_t c = counted + 1; c < steps.size() && !known; c += 2) {
      known = steps[c].arg == care.arg && steps[c + 1].arg == value.arg;
    }
    if (!known) {
      steps.push_back(care);
      steps.push_back(value);
      ++steps[counted].arg;
    }
    if (at + size - 1 == high) break;
    at += size;
  }
  return {};
}

// Why a value has no place in the field: a 1 above the field's top bit or,
// unless open, where no line of the field is; empty when it fits.
std::string Misfit(const TField& field, const TFieldBits& layout, const std::string& text,
                   std::uint64_t value, bool open) {
  if ((value >> layout.top >> 1) != 0) {
    if (field.valueBits.empty()) {
      return "o valor " + text + " não cabe no campo " + field.name + ", de " +
             std::to_string(field.lines.size()) + " bits";
    }
    return "o valor " + text + " não cabe no campo " + field.name + " " + field.text +
           ", cujo bit mais alto é o " + std::to_string(layout.top);
  }
  const std::uint64_t stray = value & ~layout.members;
  if (open || stray == 0) return {};
  char example[24];
  std::snprintf(example, sizeof example, "%llX", 1ull << layout.top);
  return "o bit " + std::to_string(std::countr_zero(stray)) + " de " + text +
         " não é linha do campo " + field.name + " " + field.text +
         ": o valor segue os números dos nomes (" + field.name + ":" + example + " é o bit " +
         std::to_string(layout.top) + ")";
}

} // namespace

TFault At(const TWhere& where, std::string message) {
  return {where.line, where.column, std::move(message)};
}

std::string NotReadAgain(const std::string& target) {
  return "falha interna do leitor: a equação de " + target +
         " não se lê de novo como na primeira leitura";
}

bool TCompiler::Compile(const TExpression& expression, std::vector<TStep>& steps) {
  steps.clear();
  silent = false;
  substituting_.clear();
  if (!Append(expression, steps)) return false;
  steps = Fused(steps);
  return true;
}

bool TCompiler::Append(const TExpression& expression, std::vector<TStep>& steps) {
  for (const TNode& node : expression.nodes) {
    switch (node.kind) {
    case TNodeKind::nkName:
      if (!Name(node, steps)) return false;
      break;
    case TNodeKind::nkZero: steps.push_back({opZero, 0}); break;
    case TNodeKind::nkOne: steps.push_back({opOne, 0}); break;
    case TNodeKind::nkNot: steps.push_back({opNot, 0}); break;
    case TNodeKind::nkAnd: steps.push_back({opAnd, 0}); break;
    case TNodeKind::nkOr: steps.push_back({opOr, 0}); break;
    case TNodeKind::nkXor: steps.push_back({opXor, 0}); break;
    case TNodeKind::nkFieldEqual:
    case TNodeKind::nkFieldRange:
      if (!Field(node, steps)) return false;
      break;
    }
  }
  return true;
}

const TExpression* TCompiler::Whole(std::size_t equation) {
  const TEquation& read = parsed_.equations[equation];
  if (!read.expression.summed) return &read.expression;
  const auto known = wholes_.find(equation);
  if (known != wholes_.end()) return &known->second;
  TExpression whole;
  // Its nodes alone leave out the products: never an image from them.
  if (!ReparseEquation(text_, read, parsed_, whole)) {
    Fail(read.start.where, NotReadAgain(read.target.text));
    return nullptr;
  }
  return &(wholes_[equation] = std::move(whole));
}

bool TCompiler::Fail(const TWhere& where, std::string message) {
  fault_ = At(where, std::move(message));
  return false;
}

bool TCompiler::Unknown(const TWhere& where, const std::string& name) {
  silent = quietUnknown;
  return Fail(where, "nome desconhecido: " + name);
}

bool TCompiler::Name(const TNode& node, std::vector<TStep>& steps) {
  const std::string name = parsed_.texts[node.text];
  const auto found = symbols.find(name);
  if (found == symbols.end()) return Unknown(node.where, name);
  const TSymbol symbol = found->second;
  const auto index = static_cast<std::uint32_t>(symbol.index);
  switch (symbol.kind) {
  case TSymbolKind::skAddress:
    steps.push_back({opLine, index});
    if (symbol.inverted) steps.push_back({opNot, 0});
    return true;
  case TSymbolKind::skData:
    if (!dataAllowed) {
      return Fail(node.where, name + " é um bit de dados, não uma linha de endereço (numa PROM "
                                     "as saídas não voltam às entradas)");
    }
    steps.push_back({opData, index});
    return true;
  case TSymbolKind::skEquation:
    return Substitute(node, index, steps);
  case TSymbolKind::skRegister:
    return Fail(node.where, name + " é a saída de um registrador que nenhuma linha de endereço lê "
                                   "(ponha " + name + " em ADDRESS)");
  case TSymbolKind::skConstant:
    steps.push_back({symbol.index == 0 ? opZero : opOne, 0});
    return true;
  case TSymbolKind::skField:
  case TSymbolKind::skOpenField:
    break;
  }
  return Fail(node.where, "o campo " + name + " precisa de um valor: " + name + ":F7, " + name +
                              ":[00..7F] ou " + name + ":FX");
}

// The equation of a name with no line of its own (an intermediate, or an
// output used as an input) in place of the name; a loop is a fault.
bool TCompiler::Substitute(const TNode& node, std::size_t equation, std::vector<TStep>& steps) {
  const auto loop = std::find(substituting_.begin(), substituting_.end(), equation);
  if (loop != substituting_.end()) {
    std::string trail;
    std::string output; // the loop's first output: read back, it is no loop
    for (auto at = loop; at != substituting_.end(); ++at) {
      const std::string& name = parsed_.equations[*at].target.text;
      trail += name + " → ";
      if (output.empty() && parsed_.data &&
          std::any_of(parsed_.data->begin(), parsed_.data->end(),
                      [&](const TName& data) { return data.text == name; })) {
        output = name;
      }
    }
    return Fail(node.where, "as equações se usam em laço: " + trail +
                                parsed_.equations[equation].target.text +
                                (output.empty() ? ""
                                                : " (uma saída que volta à entrada: ponha " +
                                                      output + " em ADDRESS e em DATA)"));
  }
  const TExpression* whole = Whole(equation);
  if (whole == nullptr) return false;
  substituting_.push_back(equation);
  const bool ok = Append(*whole, steps);
  substituting_.pop_back();
  if (!ok) return false;
  if (parsed_.equations[equation].activeLow) steps.push_back({opNot, 0});
  return true;
}

bool TCompiler::Field(const TNode& node, std::vector<TStep>& steps) {
  const std::string& name = parsed_.texts[node.text];
  const auto found = symbols.find(name);
  if (found == symbols.end()) return Unknown(node.where, name);
  if (found->second.kind != TSymbolKind::skField && found->second.kind != TSymbolKind::skOpenField) {
    return Fail(node.where, name + " não é um campo (FIELD) e não aceita um valor depois de ':'");
  }
  const TField& field = fields[static_cast<std::size_t>(found->second.index)];
  const TFieldBits layout = BitsOf(field);
  const std::string& lowText = parsed_.texts[node.low];
  TConstant low;
  if (!Value(node, lowText, low)) return false;
  if (node.kind == TNodeKind::nkFieldEqual) {
    if (const std::string why = Misfit(field, layout, lowText, low.value, false); !why.empty()) {
      return Fail(node.where, why);
    }
    if (const std::string why = FixedOpen(field, ~low.dontCare); !why.empty()) {
      return Fail(node.where, why);
    }
    const TStep care = CubeCare(field, layout, ~low.dontCare);
    TStep value = CubeValue(field, layout, low.value, invertedLines);
    value.arg &= care.arg;
    steps.push_back({opCubes, 1});
    steps.push_back(care);
    steps.push_back(value);
    return true;
  }
  const std::string& highText = parsed_.texts[node.high];
  TConstant high;
  if (!Value(node, highText, high)) return false;
  // A number with X digits is itself a range ('h'7FXX is 7F00..7FFF): an end
  // runs to its lowest value low, to its highest high.
  low.value &= ~low.dontCare;
  high.value |= high.dontCare;
  for (const auto& [text, value] : {std::pair(&lowText, low.value), std::pair(&highText, high.value)}) {
    if (const std::string why = Misfit(field, layout, *text, value, true); !why.empty()) {
      return Fail(node.where, why);
    }
  }
  if (low.value > high.value) {
    return Fail(node.where, "intervalo ao contrário: " + lowText + " é maior que " + highText);
  }
  if (const std::string why = Misfit(field, layout, lowText, low.value, false); !why.empty()) {
    return Fail(node.where, why);
  }
  if (const std::string why = Range(field, layout, low.value, high.value, invertedLines, steps);
      !why.empty()) {
    return Fail(node.where, why);
  }
  return true;
}

bool TCompiler::Value(const TNode& node, const std::string& text, TConstant& constant) {
  if (ReadConstant(text, constant)) return true;
  return Fail(node.where, "valor inválido para o campo " + parsed_.texts[node.text] + ": " + text +
                              " (dígitos hexadecimais, X para os que não importam)");
}

} // namespace prombin::logic::detail
