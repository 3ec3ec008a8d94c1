// A MICROCODE block resolved against the description's address lines into
// the table of control words, and slice 0's bits as the logic's.

#include "logic/microcode.h"
#include "logic/microcode/block.h"
#include "logic/microcode/slices.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <memory>
#include <utility>

namespace prombin::logic::detail {

namespace {

TMicroPlace PlaceOf(const TWhere& where) { return {where.line, where.column}; }

TFault At(const TWhere& where, std::string message) {
  return {where.line, where.column, std::move(message)};
}

using TTruth = std::bitset<std::size_t{1} << kMaxFlags>; // over the flag values

// A hex constant: false when it is none or has more than 16 digits.
bool HexNumber(std::string_view text, std::uint64_t& value) {
  value = 0;
  if (text.empty() || text.size() > 16) return false;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// A branch compiled: where it holds, the bits it sets and their values.
struct TCompiledBranch {
  TTruth holds;
  std::uint64_t mask = 0;
  std::uint64_t value = 0;
  TMicroPlace place;
};

struct TCompiledStep {
  std::vector<TCompiledBranch> branches;
  TMicroPlace place;
};

class TResolver {
public:
  TResolver(const TMicroBlock& block, const TParsed& parsed, TMicrocode& microcode, TFaults& faults,
            std::vector<TFault>& notes)
      : block_(block), texts_(parsed.texts), quietNames_(parsed.declarationFaulty),
        micro_(microcode), faults_(faults), notes_(notes) {}

  void Run() {
    for (std::size_t i = 0; i < micro_.names.address.size(); ++i) {
      if (!micro_.names.address[i].empty()) lines_.emplace(micro_.names.address[i], static_cast<int>(i));
    }
    for (const TField& field : micro_.names.fields) fields_.emplace(field.name, &field);
    const bool rolesOk = Roles();
    const bool signalsOk = Signals();
    const std::size_t before = faults_.Count();
    std::vector<TCompiledStep> fetchSteps;
    if (block_.fetch) {
      for (const TMicroStepText& step : *block_.fetch) fetchSteps.push_back(Compile(step));
    }
    const TCompiledStep rest{{}, {}};
    const TCompiledStep unusedSteps = block_.unusedSteps ? Compile(*block_.unusedSteps) : rest;
    const TCompiledStep unusedOpcodes =
        block_.unusedOpcodes ? Compile(*block_.unusedOpcodes) : unusedSteps;
    std::vector<std::vector<TCompiledStep>> instructions;
    for (const TMicroInstructionText& text : block_.instructions) {
      instructions.emplace_back();
      for (const TMicroStepText& step : text.steps) instructions.back().push_back(Compile(step));
    }
    if (!rolesOk) return;
    const bool instructionsOk = Instructions(fetchSteps.size());
    if (!signalsOk || !instructionsOk || faults_.Count() != before) return;
    Fill(fetchSteps, unusedSteps, unusedOpcodes, instructions);
  }

private:
  void Fault(const TWhere& where, std::string message) { faults_.Add(At(where, std::move(message))); }

  // The lines a role names, most significant first; false after the fault.
  bool RoleLines(const TMicroRole& role, std::vector<int>& out, std::vector<std::string>* names) {
    for (const TName& name : role.names) {
      if (const auto field = fields_.find(name.text); field != fields_.end()) {
        for (const int line : field->second->lines) {
          out.push_back(line);
          if (names) names->push_back(micro_.names.address[static_cast<std::size_t>(line)]);
        }
        continue;
      }
      const auto line = lines_.find(name.text);
      if (line == lines_.end()) {
        // A faulty ADDRESS or FIELD line has said why the name is missing.
        if (quietNames_) return false;
        Fault(name.where, "nome desconhecido: " + name.text + " (" + role.keyword.text +
                              " junta linhas de ADDRESS ou campos de FIELD)");
        return false;
      }
      out.push_back(line->second);
      if (names) names->push_back(name.text);
    }
    return true;
  }

  bool Roles() {
    bool ok = true;
    if (!block_.opcode && !block_.rolesFaulty) {
      Fault(block_.where, "falta OPCODE: as linhas de endereço que trazem o opcode");
      ok = false;
    }
    if (!block_.step && !block_.rolesFaulty) {
      Fault(block_.where, "falta STEP: as linhas de endereço do contador de passos");
      ok = false;
    }
    if (block_.rolesFaulty) ok = false;
    struct TTaken {
      int line;
      const TMicroRole* role;
    };
    std::vector<TTaken> taken;
    const auto role = [&](const std::optional<TMicroRole>& text, std::vector<int>& lines,
                          std::vector<std::string>* names) {
      if (!text) return;
      if (!RoleLines(*text, lines, names)) {
        if (&text == &block_.flags) flagsFaulty_ = true;
        ok = false;
        return;
      }
      for (const int line : lines) {
        const auto before = std::find_if(taken.begin(), taken.end(),
                                         [&](const TTaken& t) { return t.line == line; });
        if (before != taken.end()) {
          const std::string& name = micro_.names.address[static_cast<std::size_t>(line)];
          Fault(text->keyword.where,
                before->role == &*text
                    ? "linha repetida em " + text->keyword.text + ": " + name
                    : "a linha " + name + " está em " + before->role->keyword.text + " e em " +
                          text->keyword.text);
          ok = false;
          return;
        }
        taken.push_back({line, &*text});
      }
    };
    role(block_.opcode, micro_.opcodeLines, nullptr);
    role(block_.step, micro_.stepLines, nullptr);
    role(block_.flags, micro_.flagLines, &flagNames_);
    role(block_.slice, micro_.sliceLines, nullptr);
    if (micro_.flagLines.size() > static_cast<std::size_t>(kMaxFlags)) {
      Fault(block_.flags->keyword.where, "mais de " + std::to_string(kMaxFlags) + " flags");
      micro_.flagLines.clear();
      flagNames_.clear();
      flagsFaulty_ = true;
      return false;
    }
    if (!ok) return false;
    std::string others;
    for (std::size_t i = 0; i < micro_.names.address.size(); ++i) {
      if (std::none_of(taken.begin(), taken.end(),
                       [&](const TTaken& t) { return t.line == static_cast<int>(i); })) {
        others += (others.empty() ? "" : ", ") + micro_.names.address[i];
      }
    }
    if (!others.empty()) {
      notes_.push_back({block_.where.line, block_.where.column,
                        "o microcódigo não lê " + others + ": cada palavra se repete em todos os "
                        "seus valores"});
    }
    return true;
  }

  bool Signals() {
    if (block_.signals.empty()) {
      if (!block_.signalsFaulty) Fault(block_.where, "falta SIGNALS: os sinais da palavra de controle");
      return false;
    }
    bool ok = !block_.signalsFaulty;
    int bits = 0;
    for (const TMicroSignalText& text : block_.signals) bits += text.width;
    if (bits > kMaxWordBits) {
      Fault(*block_.signalsWhere, "palavra de controle com " + std::to_string(bits) +
                                      " bits, mais que " + std::to_string(kMaxWordBits));
      return false;
    }
    const int dataBits = micro_.shape.dataBits;
    micro_.slices = std::max(1, (bits + dataBits - 1) / dataBits);
    micro_.wordBits = micro_.slices * dataBits;
    std::uint64_t driven = 0;
    int next = bits;
    for (const TMicroSignalText& text : block_.signals) {
      next -= text.width;
      if (text.unconnected) continue;
      if (SameWord(text.name.text, "IF") || SameWord(text.name.text, "THEN") ||
          SameWord(text.name.text, "ELSE")) {
        Fault(text.name.where, text.name.text + " é palavra do bloco, não nome de sinal");
        ok = false;
        continue;
      }
      if (!signals_.emplace(text.name.text, static_cast<int>(micro_.signals.size())).second) {
        Fault(text.name.where, "sinal declarado duas vezes: " + text.name.text);
        ok = false;
        continue;
      }
      TMicroSignal signal;
      signal.name = text.name.text;
      signal.bit = next;
      signal.width = text.width;
      signal.activeLow = text.activeLow;
      signal.rest = text.activeLow ? 1 : 0;
      signal.place = PlaceOf(text.name.where);
      if (text.rest) {
        // A faulty value leaves the signal declared: its uses are no faults.
        std::uint64_t value = 0;
        if (Value(*text.rest, signal, value)) {
          signal.rest = value;
        } else {
          ok = false;
        }
      }
      driven |= Mask(signal.width) << signal.bit;
      rest_ |= signal.rest << signal.bit;
      micro_.signals.push_back(std::move(signal));
    }
    micro_.freeBits = Mask(micro_.wordBits) & ~driven;
    if (!micro_.sliceLines.empty()) {
      micro_.sliceByLine = true;
      if (std::size_t{1} << micro_.sliceLines.size() < static_cast<std::size_t>(micro_.slices)) {
        Fault(block_.slice->keyword.where,
              "a palavra de " + std::to_string(bits) + " bits ocupa " +
                  std::to_string(micro_.slices) + " fatias de " + std::to_string(dataBits) +
                  " bits; " + std::to_string(micro_.sliceLines.size()) +
                  (micro_.sliceLines.size() == 1 ? " linha em SLICE escolhe " : " linhas em SLICE escolhem ") +
                  std::to_string(std::size_t{1} << micro_.sliceLines.size()));
        return false;
      }
      if (micro_.slices == 1) {
        notes_.push_back({block_.slice->keyword.where.line, block_.slice->keyword.where.column,
                          "a palavra cabe num chip: só o valor 0 de SLICE tem sinais"});
      }
    }
    return ok;
  }

  // A field's value, hex, that fits its width.
  bool Value(const TName& text, const TMicroSignal& signal, std::uint64_t& value) {
    if (!HexNumber(text.text, value)) {
      Fault(text.where, "valor inválido para " + signal.name + ": " + text.text +
                            " (dígitos hexadecimais)");
      return false;
    }
    if ((value & ~Mask(signal.width)) != 0) {
      Fault(text.where, "o valor " + text.text + " não cabe em " + signal.name + ", de " +
                            std::to_string(signal.width) + (signal.width == 1 ? " bit" : " bits"));
      return false;
    }
    return true;
  }

  TTruth Evaluate(const TExpression& expression, bool& ok) {
    const std::size_t values = micro_.FlagValues();
    TTruth all;
    for (std::size_t f = 0; f < values; ++f) all.set(f);
    std::vector<TTruth> stack;
    for (const TNode& node : expression.nodes) {
      switch (node.kind) {
      case TNodeKind::nkName: {
        const std::string& name = texts_[node.text];
        const auto at = std::find(flagNames_.begin(), flagNames_.end(), name);
        if (at == flagNames_.end()) {
          if (block_.rolesFaulty || flagsFaulty_) {
            // FLAGS itself was faulty: that is the fault.
          } else if (!block_.flags) {
            Fault(node.where, "uma condição lê flags, e falta FLAGS com as suas linhas");
          } else {
            Fault(node.where, name + " não é uma flag (as de FLAGS: " + Joined(flagNames_) + ")");
          }
          ok = false;
          return {};
        }
        const auto weight = flagNames_.size() - 1 - static_cast<std::size_t>(at - flagNames_.begin());
        TTruth column;
        for (std::size_t f = 0; f < values; ++f) column[f] = (f >> weight) & 1;
        stack.push_back(column);
        break;
      }
      case TNodeKind::nkFieldEqual:
      case TNodeKind::nkFieldRange:
        Fault(node.where, "numa condição as flags vão pelos nomes das suas linhas, não por um "
                          "valor de campo: " + texts_[node.text]);
        ok = false;
        return {};
      case TNodeKind::nkZero: stack.emplace_back(); break;
      case TNodeKind::nkOne: stack.push_back(all); break;
      case TNodeKind::nkNot: stack.back() = ~stack.back() & all; break;
      case TNodeKind::nkAnd:
      case TNodeKind::nkOr:
      case TNodeKind::nkXor: {
        const TTruth right = stack.back();
        stack.pop_back();
        if (node.kind == TNodeKind::nkAnd) stack.back() &= right;
        if (node.kind == TNodeKind::nkOr) stack.back() |= right;
        if (node.kind == TNodeKind::nkXor) stack.back() ^= right;
        break;
      }
      }
    }
    return stack.empty() ? all : stack.back();
  }

  static std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
  }

  TCompiledStep Compile(const TMicroStepText& step) {
    TCompiledStep compiled{{}, PlaceOf(step.where)};
    TTruth taken; // flag values an earlier branch holds at
    TTruth all;
    for (std::size_t f = 0; f < micro_.FlagValues(); ++f) all.set(f);
    for (const TMicroBranch& branch : step.branches) {
      TCompiledBranch out;
      out.place = PlaceOf(branch.where);
      bool ok = true;
      out.holds = branch.condition ? Evaluate(*branch.condition, ok) : all;
      out.holds &= ~taken;
      taken |= out.holds;
      for (const TMicroSet& set : branch.sets) {
        const auto found = signals_.find(set.signal.text);
        if (found == signals_.end()) {
          if (!block_.signalsFaulty) Fault(set.signal.where, "sinal desconhecido: " + set.signal.text);
          ok = false;
          continue;
        }
        const TMicroSignal& signal = micro_.signals[static_cast<std::size_t>(found->second)];
        const std::uint64_t bits = Mask(signal.width) << signal.bit;
        if ((out.mask & bits) != 0) {
          Fault(set.signal.where, "sinal repetido no passo: " + signal.name);
          ok = false;
          continue;
        }
        std::uint64_t value = signal.activeLow ? 0 : 1;
        if (signal.width > 1) {
          if (!set.value) {
            Fault(set.signal.where, signal.name + " é um campo de " + std::to_string(signal.width) +
                                        " bits e precisa de um valor: " + signal.name + "=...");
            ok = false;
            continue;
          }
          if (!Value(*set.value, signal, value)) {
            ok = false;
            continue;
          }
        } else if (set.value) {
          Fault(set.value->where, signal.name + " é um sinal de um bit: basta escrever " +
                                      signal.name + " no passo");
          ok = false;
          continue;
        }
        out.mask |= bits;
        out.value |= value << signal.bit;
      }
      if (ok) compiled.branches.push_back(out);
    }
    return compiled;
  }

  bool Instructions(std::size_t fetch) {
    bool ok = true;
    const std::size_t steps = micro_.Steps();
    if (fetch > steps) {
      Fault(block_.fetchWhere, "a busca tem " + std::to_string(fetch) + " passos; o contador STEP "
                               "conta " + std::to_string(steps));
      return false;
    }
    micro_.fetchSteps = static_cast<int>(fetch);
    micro_.byOpcode.assign(micro_.Opcodes(), -1);
    std::map<std::string, std::size_t> names;
    const auto digits = (micro_.opcodeLines.size() + 3) / 4;
    for (const TMicroInstructionText& text : block_.instructions) {
      std::uint64_t opcode = 0;
      if (!HexNumber(text.opcode.text, opcode)) {
        Fault(text.opcode.where, "opcode inválido para " + text.name.text + ": " + text.opcode.text +
                                     " (dígitos hexadecimais)");
        ok = false;
        continue;
      }
      if (opcode >= micro_.Opcodes()) {
        Fault(text.opcode.where, "o opcode " + text.opcode.text + " não cabe nas " +
                                     std::to_string(micro_.opcodeLines.size()) +
                                     " linhas de OPCODE");
        ok = false;
        continue;
      }
      int& owner = micro_.byOpcode[opcode];
      if (owner >= 0) {
        const TMicroInstruction& first = micro_.instructions[static_cast<std::size_t>(owner)];
        Fault(text.opcode.where, "o opcode " + Hex(opcode, digits) + " já é de " + first.name +
                                     " (linha " + std::to_string(first.place.line) + ")");
        ok = false;
        continue;
      }
      if (const auto [at, added] = names.emplace(text.name.text, text.name.where.line); !added) {
        Fault(text.name.where, "instrução declarada duas vezes: " + text.name.text + " (linha " +
                                   std::to_string(at->second) + ")");
        ok = false;
        continue;
      }
      if (fetch + text.steps.size() > steps) {
        Fault(text.name.where, text.name.text + " tem " + std::to_string(fetch + text.steps.size()) +
                                   " passos com os " + std::to_string(fetch) +
                                   " da busca; o contador STEP conta " + std::to_string(steps));
        ok = false;
        continue;
      }
      owner = static_cast<int>(micro_.instructions.size());
      textOf_.push_back(static_cast<std::size_t>(&text - block_.instructions.data()));
      micro_.instructions.push_back({text.name.text, static_cast<std::uint32_t>(opcode),
                                     static_cast<int>(text.steps.size()), PlaceOf(text.name.where)});
    }
    return ok;
  }

  static std::string Hex(std::uint64_t value, std::size_t digits) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    do {
      text.insert(text.begin(), kHex[value & 0xF]);
      value >>= 4;
    } while (value != 0 || text.size() < digits);
    return text;
  }

  void Put(std::size_t opcode, std::size_t step, const TCompiledStep& compiled) {
    for (std::size_t f = 0; f < micro_.FlagValues(); ++f) {
      const std::size_t cell = micro_.Cell(opcode, step, f);
      std::uint64_t word = rest_;
      TMicroPlace place = compiled.place;
      for (const TCompiledBranch& branch : compiled.branches) {
        if (!branch.holds[f]) continue;
        word = (word & ~branch.mask) | branch.value;
        place = branch.place;
        break;
      }
      micro_.words[cell] = word;
      micro_.places[cell] = place;
    }
  }

  void Fill(const std::vector<TCompiledStep>& fetch, const TCompiledStep& unusedSteps,
            const TCompiledStep& unusedOpcodes,
            const std::vector<std::vector<TCompiledStep>>& instructions) {
    const std::size_t cells = micro_.Opcodes() * micro_.Steps() * micro_.FlagValues();
    micro_.words.assign(cells, rest_);
    micro_.places.assign(cells, {});
    std::vector<const std::vector<TCompiledStep>*> byOpcode(micro_.Opcodes(), nullptr);
    for (std::size_t i = 0; i < micro_.instructions.size(); ++i) {
      byOpcode[micro_.instructions[i].opcode] = &instructions[textOf_[i]];
    }
    for (std::size_t opcode = 0; opcode < micro_.Opcodes(); ++opcode) {
      const std::vector<TCompiledStep>* own = byOpcode[opcode];
      for (std::size_t step = 0; step < micro_.Steps(); ++step) {
        if (step < fetch.size()) {
          Put(opcode, step, fetch[step]);
        } else if (own == nullptr) {
          Put(opcode, step, unusedOpcodes);
        } else if (step - fetch.size() < own->size()) {
          Put(opcode, step, (*own)[step - fetch.size()]);
        } else {
          Put(opcode, step, unusedSteps);
        }
      }
    }
  }

  const TMicroBlock& block_;
  const std::vector<std::string>& texts_;
  bool quietNames_;
  TMicrocode& micro_;
  TFaults& faults_;
  std::vector<TFault>& notes_;
  std::map<std::string, int, std::less<>> lines_;
  std::map<std::string, const TField*, std::less<>> fields_;
  std::map<std::string, int, std::less<>> signals_;
  std::vector<std::string> flagNames_;
  bool flagsFaulty_ = false;
  std::vector<std::size_t> textOf_; // of each instruction in the table: its index in the block
  std::uint64_t rest_ = 0;
};

} // namespace

void ResolveMicrocode(const TParsed& parsed, TReadResult& result, TFaults& faults) {
  if (!parsed.microcode) return;
  const TMicroBlock& block = *parsed.microcode;
  for (const TFault& fault : block.faults) faults.Add(fault);
  // The signals name the data lines; equations and DATA would name them again.
  if (parsed.data && !parsed.data->empty()) {
    faults.Add(At(parsed.data->front().where,
                  "com MICROCODE os bits de dados são os sinais de SIGNALS; tire a linha DATA"));
  }
  for (const TEquation& equation : parsed.equations) {
    faults.Add(At(equation.target.where,
                  "uma descrição com MICROCODE não tem equações: os passos dão os sinais"));
  }
  if (block.lexerFaulty) return;
  TLogic& logic = result.logic;
  // The part and the names are known only where Resolve got that far.
  if (logic.shape.dataBits == 0 || logic.bits.size() != static_cast<std::size_t>(logic.shape.dataBits)) {
    return;
  }
  auto microcode = std::make_shared<TMicrocode>();
  microcode->shape = logic.shape;
  microcode->names.address = logic.names.address;
  microcode->names.fields = logic.names.fields;
  const std::size_t before = faults.Count();
  TResolver(block, parsed, *microcode, faults, result.notes).Run();
  if (faults.Count() != before || microcode->words.empty()) return;
  logic.bits = SliceBits(*microcode, 0);
  result.microcode = std::move(microcode);
}

} // namespace prombin::logic::detail
