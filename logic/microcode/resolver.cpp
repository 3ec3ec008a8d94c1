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

// Turns a parsed MICROCODE block into a table of control words, one per address cell, and hands
// slice 0 of that table to the logic as its data bits. ResolveMicrocode forwards the parser's
// faults, checks that the part is known and runs TResolver, which fills a TMicrocode held by
// reference. The resolver first gathers names (address lines, flags, signals, labels, opcode
// variables), then compiles steps into masks and values, then gives opcodes or addresses to
// instructions, and writes words last. Faults go to a shared list, and later passes still run
// after many of them so that one reading reports more. The result is published when the resolver
// adds no fault and words were written.
TMicroPlace PlaceOf(const TWhere& where) { return {where.line, where.column}; }

TFault At(const TWhere& where, std::string message) {
  return {where.line, where.column, std::move(message)};
}

using TTruth = std::bitset<std::size_t{1} << kMaxFlags>; // over the flag values

// A hex constant: false when it is none or has more than 16 digits.
bool HexNumber(std::string_view text, std::uint64_t& value) {
  // Cleared first, so an empty or overlong text leaves 0 behind; a bad digit leaves the digits
  // read before it.
  value = 0;
  // Sixteen digits of four bits fill the 64 bits of value exactly, so the shift below never pushes
  // a digit out.
  if (text.empty() || text.size() > 16) return false;
  for (const char c : text) {
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else return false;
    // Digits arrive most significant first: "1F" gives 1, then 1 << 4 | 15 = 31.
    value = value << 4 | static_cast<std::uint64_t>(digit);
  }
  return true;
}

// A variable of an instruction's opcode bits: its lowest bit there and width.
struct TVariable {
  // Counted from the opcode's least significant bit, so shifting an opcode right by this amount
  // brings the variable down to bit 0.
  int low = 0;
  int width = 0;
};
using TVariables = std::map<std::string, TVariable, std::less<>>;

// A field set from an opcode's variable.
struct TVariableUse {
  int low = 0;
  // Covers the variable's width and is applied after the opcode is shifted by low and before the
  // result is shifted up to bit.
  std::uint64_t mask = 0;
  int bit = 0; // the field's lowest bit in the word
};

// A branch compiled: where it holds, the bits it sets and their values.
struct TCompiledBranch {
  // Bit f is set when the branch applies at flag value f. Compile removes the values that earlier
  // branches of the step took, so the branches of one step do not overlap.
  TTruth holds;
  // The bits of each field the branch sets, including fields that get their value from an opcode
  // variable; those bits stay 0 in value until Put fills them in.
  std::uint64_t mask = 0;
  std::uint64_t value = 0;
  TMicroPlace place;
  std::vector<TVariableUse> uses;
};

// A step ready for any cell. At a flag value that no branch holds, the cell keeps the rest word
// and the step's own place. With erased set, Put also marks the cells it writes as erased.
struct TCompiledStep {
  std::vector<TCompiledBranch> branches;
  TMicroPlace place;
  bool erased = false;
};

class TResolver {
public:
  // Keeps references to the block, the texts and the outputs, so all of them must outlive the
  // resolver.
  TResolver(const TMicroBlock& block, const TParsed& parsed, TMicrocode& microcode, TFaults& faults,
            std::vector<TFault>& notes)
      : block_(block), texts_(parsed.texts), quietNames_(parsed.declarationFaulty),
        micro_(microcode), faults_(faults), notes_(notes) {}

  // The order of the passes matters. Signals reads the slice lines that Roles found,
  // SequencerFields looks names up in what Signals declared, and Compile needs flags, signals,
  // labels and variables. Compiling goes on after a failed pass to report more faults; words are
  // written only when each pass succeeded.
  void Run() {
    for (std::size_t i = 0; i < micro_.names.address.size(); ++i) {
      // The index is the address line's number, so unnamed lines are skipped without renumbering
      // the others.
      if (!micro_.names.address[i].empty()) lines_.emplace(micro_.names.address[i], static_cast<int>(i));
    }
    for (const TField& field : micro_.names.fields) fields_.emplace(field.name, &field);
    micro_.sequencer = block_.sequencer.has_value();
    const bool rolesOk = Roles();
    // SequencerFields is skipped when Signals fails, which leaves next_ and jump_ at -1.
    const bool signalsOk = Signals() && SequencerFields();
    const bool labelsOk = Labels();
    const bool variablesOk = Variables();
    // Compile returns no success flag, so a growing count is how its faults are noticed further
    // down. Faults of the passes above are carried by their own booleans.
    const std::size_t before = faults_.Count();
    std::vector<TCompiledStep> fetchSteps;
    if (block_.fetch) {
      for (const TMicroStepText& step : *block_.fetch) fetchSteps.push_back(Compile(step, nullptr));
    }
    // A step without branches: each cell it is put in gets the plain rest word.
    const TCompiledStep rest{{}, {}, false};
    // Picks the filler for cells without a step of their own: the fallback when the clause is
    // absent or names an instruction with AS, an erased step, or the clause's step compiled
    // without opcode variables.
    const auto unused = [&](const std::optional<TMicroUnusedText>& text, const TCompiledStep& otherwise) {
      if (!text || text->as) return otherwise;
      if (text->erased) return TCompiledStep{{}, PlaceOf(text->step.where), true};
      return Compile(text->step, nullptr);
    };
    if (block_.unusedSteps && block_.unusedSteps->as) {
      Fault(block_.unusedSteps->as->where, "AS vale em UNUSED OPCODES: os passos sem uso vêm "
                                           "depois dos da própria instrução");
    }
    const TCompiledStep unusedSteps = unused(block_.unusedSteps, rest);
    // The fallback here is the filler for unused steps, so a clause for those alone also decides
    // the words of opcodes without an instruction.
    const TCompiledStep unusedOpcodes = unused(block_.unusedOpcodes, unusedSteps);
    std::vector<std::vector<TCompiledStep>> instructions;
    for (std::size_t i = 0; i < block_.instructions.size(); ++i) {
      instructions.emplace_back();
      for (const TMicroStepText& step : block_.instructions[i].steps) {
        // Index i is in range even after Variables failed, because it makes one map per
        // instruction text before checking anything.
        instructions.back().push_back(Compile(step, &variables_[i]));
      }
    }
    // The passes below size their tables by the role lines, so they cannot start with incomplete
    // roles.
    if (!rolesOk) return;
    const bool instructionsOk = micro_.sequencer ? Words() : Instructions(fetchSteps.size());
    if (!signalsOk || !labelsOk || !variablesOk || !instructionsOk || faults_.Count() != before) {
      return;
    }
    if (micro_.sequencer) {
      FillWords(unusedSteps, instructions);
    } else {
      Fill(fetchSteps, unusedSteps, unusedOpcodes, instructions);
    }
  }

private:
  void Fault(const TWhere& where, std::string message) { faults_.Add(At(where, std::move(message))); }

  // The lines a role names, most significant first; false after the fault.
  bool RoleLines(const TMicroRole& role, std::vector<int>& out, std::vector<std::string>* names) {
    for (const TName& name : role.names) {
      // A field is looked up before a single line, so a field wins where both share a name. Its
      // lines are appended in the field's own order, and names, when wanted, gets one entry per
      // line so that both lists stay parallel.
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

  // Checks which roles the block may have, turns each into address lines, refuses a line used
  // twice, and finally deals with the lines that no role reads. A SEQUENCER replaces OPCODE, STEP
  // and FETCH, so these are faults beside it; without one, OPCODE and STEP are required.
  bool Roles() {
    bool ok = true;
    if (block_.sequencer) {
      for (const std::optional<TMicroRole>* other : {&block_.opcode, &block_.step}) {
        if (!*other) continue;
        Fault((*other)->keyword.where, "um SEQUENCER numera as palavras na ordem do texto: tire " +
                                           (*other)->keyword.text);
        ok = false;
      }
      if (block_.fetch) {
        Fault(block_.fetchWhere, "um SEQUENCER numera as palavras na ordem do texto: tire FETCH");
        ok = false;
      }
    } else {
      // A role line that was itself faulty may be the absent one, so its fault is not followed by
      // a second about something missing.
      if (!block_.opcode && !block_.rolesFaulty) {
        Fault(block_.where, "falta OPCODE: as linhas de endereço que trazem o opcode");
        ok = false;
      }
      if (!block_.step && !block_.rolesFaulty) {
        Fault(block_.where, "falta STEP: as linhas de endereço do contador de passos");
        ok = false;
      }
    }
    if (block_.rolesFaulty) ok = false;
    struct TTaken {
      int line;
      const TMicroRole* role;
    };
    std::vector<TTaken> taken;
    // Appends one role's lines to its list while claiming each in taken. An absent role is no
    // fault here. The pointer to the role is kept with the line so that the message can tell a
    // repeat inside one role from a clash between two.
    const auto role = [&](const std::optional<TMicroRole>& text, std::vector<int>& lines,
                          std::vector<std::string>* names) {
      if (!text) return;
      if (!RoleLines(*text, lines, names)) {
        // FLAGS is recognised by its address, so the parameter has to stay a reference to the
        // block's own member. The flag then silences Evaluate about flag names that could not be
        // gathered.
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
    if (block_.sequencer) {
      // A sequencer's address lines take the place of the opcode lines, so from here on an
      // "opcode" in the table is the address of a word and stepLines stays empty.
      role(block_.sequencer, micro_.opcodeLines, nullptr);
    } else {
      role(block_.opcode, micro_.opcodeLines, nullptr);
      role(block_.step, micro_.stepLines, nullptr);
    }
    // FLAGS is the one role whose line names are kept, since conditions refer to flags by name.
    // flagNames_ runs parallel to micro_.flagLines.
    role(block_.flags, micro_.flagLines, &flagNames_);
    role(block_.slice, micro_.sliceLines, nullptr);
    if (block_.slice) {
      micro_.sliceHighFirst = block_.sliceHighFirst;
      const std::vector<bool>& inverted = block_.slice->inverted;
      for (std::size_t j = 0; j < inverted.size() && j < micro_.sliceLines.size(); ++j) {
        // The first entry is the most significant bit of the slice number: of two entries with the
        // first inverted, bit 1 is set and the mask is 2.
        if (inverted[j]) micro_.sliceInvert |= std::uint32_t{1} << (inverted.size() - 1 - j);
      }
    }
    // This comes before the return for other faults because Compile runs either way. Emptying both
    // lists keeps it from setting bits beyond the size of TTruth.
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
    // Lines outside the roles are either recorded in tiedLow, where bit i stands for address line
    // i, or reported in a note. The note is not a fault, since the table is still well defined.
    if (block_.unusedLinesErased) {
      for (std::size_t i = 0; i < micro_.names.address.size(); ++i) {
        if (std::none_of(taken.begin(), taken.end(),
                         [&](const TTaken& t) { return t.line == static_cast<int>(i); })) {
          micro_.tiedLow |= std::size_t{1} << i;
        }
      }
    } else if (!others.empty()) {
      notes_.push_back({block_.where.line, block_.where.column,
                        "o microcódigo não lê " + others + ": cada palavra se repete em todos os "
                        "seus valores"});
    }
    return true;
  }

  // Lays the signals out in the control word from the top bit down, and derives the number of
  // slices, the rest word and the free bits. A signal with a bad value list or rest value stays
  // declared so that steps using it do not raise unknown signals too.
  bool Signals() {
    if (block_.signals.empty()) {
      if (!block_.signalsFaulty) Fault(block_.where, "falta SIGNALS: os sinais da palavra de controle");
      return false;
    }
    bool ok = !block_.signalsFaulty;
    int bits = 0;
    for (const TMicroSignalText& text : block_.signals) bits += text.width;
    // Checked before any field is placed, as the masks below are built in 64-bit words.
    if (bits > kMaxWordBits) {
      Fault(*block_.signalsWhere, "palavra de controle com " + std::to_string(bits) +
                                      " bits, mais que " + std::to_string(kMaxWordBits));
      return false;
    }
    const int dataBits = micro_.shape.dataBits;
    // Rounds up to whole chips: 10 signal bits on 8 data bits give (10 + 7) / 8 = 2 slices and a
    // word of 16 bits.
    micro_.slices = std::max(1, (bits + dataBits - 1) / dataBits);
    micro_.wordBits = micro_.slices * dataBits;
    std::uint64_t driven = 0;
    // The first signal gets the highest bits. Widths 1, 3 and 2 make 6 bits in all and start at
    // bits 5, 2 and 0.
    int next = bits;
    for (const TMicroSignalText& text : block_.signals) {
      next -= text.width;
      // An unconnected entry uses up its position but gets no name, and its bits end up in
      // freeBits.
      if (text.unconnected) continue;
      if (SameWord(text.name.text, "IF") || SameWord(text.name.text, "THEN") ||
          SameWord(text.name.text, "ELSE")) {
        Fault(text.name.where, text.name.text + " é palavra do bloco, não nome de sinal");
        ok = false;
        continue;
      }
      // The stored index is the place the signal takes in micro_.signals when pushed at the end of
      // this pass. Nothing between here and the push may skip it, or later indexes would point at
      // the wrong signal.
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
      // The level of an unset signal: a one-bit active-low signal rests at 1. An explicit rest
      // value below replaces this.
      signal.rest = text.activeLow ? 1 : 0;
      signal.place = PlaceOf(text.name.where);
      if (!ValueNames(text, signal)) ok = false;
      if (text.rest) {
        // A faulty value leaves the signal declared: its uses are no faults.
        std::uint64_t value = 0;
        std::optional<TVariable> none;
        // Labels are gathered after this pass and no variables are handed in, so a rest value can
        // be one of the signal's own value names or hex, but not a label.
        if (FieldValue(*text.rest, signal, nullptr, value, none)) {
          signal.rest = value;
        } else {
          ok = false;
        }
      }
      driven |= LowBits(signal.width) << signal.bit;
      // Builds the word of a step that sets nothing, from which Put starts each cell.
      rest_ |= signal.rest << signal.bit;
      micro_.signals.push_back(std::move(signal));
    }
    // What no signal drives: unconnected positions, and the padding above the declared bits when
    // they do not fill the last slice.
    micro_.freeBits = LowBits(micro_.wordBits) & ~driven;
    if (!micro_.sliceLines.empty()) {
      micro_.sliceByLine = true;
      // The lines must be able to select each slice: 3 slices need two lines, because one line
      // selects only 1 << 1 = 2.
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

  // "{PASS, ADD, SUB=5}": each name once, each code within the field.
  bool ValueNames(const TMicroSignalText& text, TMicroSignal& signal) {
    if (text.values.empty()) return true;
    if (text.width == 1) {
      Fault(text.values.front().name.where, signal.name + " é um sinal de um bit: só um campo "
                                            "NOME[n] tem valores com nome");
      return false;
    }
    // A name without a code takes the one after its predecessor's, starting at 0. PASS, ADD, SUB=5
    // become 0, 1 and 5, and a further name would get 6. Codes may repeat under different names;
    // only the names must differ.
    std::uint64_t code = 0;
    bool ok = true;
    for (const TMicroValueName& value : text.values) {
      if (value.code && !Value(*value.code, signal, code)) {
        ok = false;
        continue;
      }
      // Explicit codes were checked by Value, so this catches the counted ones: in a field of 2
      // bits, a fifth name would get code 4, above the highest value 3.
      if (!value.code && !signal.valueNames.empty() && code > LowBits(signal.width)) {
        Fault(value.name.where, "o valor " + value.name.text + " não cabe em " + signal.name +
                                    ", de " + std::to_string(signal.width) + " bits");
        ok = false;
        continue;
      }
      const bool taken = std::any_of(signal.valueNames.begin(), signal.valueNames.end(),
                                     [&](const auto& named) { return named.first == value.name.text; });
      if (taken) {
        Fault(value.name.where, "valor com nome repetido em " + signal.name + ": " + value.name.text);
        ok = false;
        continue;
      }
      signal.valueNames.emplace_back(value.name.text, code);
      // Counted on only for an accepted name, so a repeated name uses up no code.
      ++code;
    }
    return ok;
  }

  // "NEXT UA", "JUMP JC": fields of SIGNALS, in a SEQUENCER; MAP with it.
  bool SequencerFields() {
    bool ok = true;
    // Resolves one keyword to the index of a signal at least two bits wide. On a fault out keeps
    // its -1, which the rest of the class reads as "not given".
    const auto field = [&](const std::optional<TName>& name, const char* keyword, int& out) {
      if (!name) return;
      if (!block_.sequencer) {
        Fault(name->where, std::string(keyword) + " vale num microcódigo de SEQUENCER");
        ok = false;
        return;
      }
      const auto found = signals_.find(name->text);
      if (found == signals_.end() ||
          micro_.signals[static_cast<std::size_t>(found->second)].width < 2) {
        Fault(name->where, std::string(keyword) + " nomeia um campo NOME[n] de SIGNALS, não " +
                               name->text);
        ok = false;
        return;
      }
      out = found->second;
    };
    field(block_.next, "NEXT", next_);
    micro_.nextSignal = next_;
    field(block_.jump, "JUMP", jump_);
    // A jump is written with the name of one of this field's values, so a field without names
    // could never be used by Jump.
    if (jump_ >= 0 && micro_.signals[static_cast<std::size_t>(jump_)].valueNames.empty()) {
      Fault(block_.jump->where, "JUMP lê os nomes dos valores de " + block_.jump->text +
                                    ": dê-os em SIGNALS, " + block_.jump->text + "[n] = {...}");
      ok = false;
    }
    // The test of ok keeps this quiet when NEXT was given but already had its own fault.
    if (jump_ >= 0 && next_ < 0 && ok) {
      Fault(block_.jump->where, "um salto vai para o endereço de NEXT: falta NEXT");
      ok = false;
    }
    if (block_.map) {
      if (!block_.sequencer) {
        Fault(block_.map->where, "MAP vale num microcódigo de SEQUENCER");
        ok = false;
      } else {
        // std::stoi throws on text that does not begin with a number, so the block must deliver
        // digits here.
        micro_.mapBits = std::stoi(block_.map->text);
        micro_.mapWidth = block_.mapWidth;
      }
    }
    return ok;
  }

  // A SEQUENCER's labels and entries: the address of the word each is followed by.
  bool Labels() {
    // Walks the instruction texts and counts their steps, one word per step. With a first text
    // FETCH of 3 steps, FETCH is address 0 and the next label is address 3. A text without a name
    // adds its words after the label before it.
    if (!block_.sequencer) return true;
    bool ok = true;
    std::size_t address = 0;
    for (const TMicroInstructionText& text : block_.instructions) {
      if (!text.name.text.empty()) {
        const auto [at, added] = labels_.emplace(text.name.text, address);
        if (!added) {
          Fault(text.name.where, "rótulo declarado duas vezes: " + text.name.text + " (linha " +
                                     std::to_string(labelLines_[text.name.text]) + ")");
          ok = false;
        } else {
          labelLines_[text.name.text] = text.name.where.line;
          micro_.labels.push_back({text.name.text, static_cast<std::uint32_t>(address),
                                   PlaceOf(text.name.where)});
        }
      }
      address += text.steps.size();
    }
    // The total is the number of words written; addresses from here up are filled as unused.
    micro_.written = address;
    return ok;
  }

  // Each instruction's variables from its opcode bits ("MOV 10 RA[2] RB[2]").
  bool Variables() {
    bool ok = true;
    // One map per instruction text, made even for texts without variables, because Run indexes
    // this list by the text's position.
    variables_.assign(block_.instructions.size(), {});
    for (std::size_t i = 0; i < block_.instructions.size(); ++i) {
      const TMicroInstructionText& text = block_.instructions[i];
      for (const TMicroOpcodeText& opcode : text.opcodes) {
        int width = 0;
        for (const TMicroBits& bits : opcode.bits) width += bits.width;
        const bool any = std::any_of(opcode.bits.begin(), opcode.bits.end(),
                                     [](const TMicroBits& bits) { return bits.variable; });
        if (!any) continue;
        // A variable has one fixed position in the opcode, and several patterns could place it
        // differently.
        if (text.opcodes.size() > 1) {
          Fault(opcode.from.where, text.name.text + " tem variáveis no opcode: um só padrão, "
                                   "sem lista");
          ok = false;
          break;
        }
        if (block_.sequencer) {
          Fault(opcode.from.where, "num SEQUENCER as palavras de " + text.name.text +
                                       " são as mesmas em cada opcode: o opcode não tem variáveis");
          ok = false;
          break;
        }
        for (const TMicroBits& bits : opcode.bits) {
          // width starts as the sum of all parts and becomes the lowest bit of the current one.
          // For "10 RA[2] RB[2]" it runs from 6 to 4, 2 and 0, so RA has low 2 and RB has low 0.
          width -= bits.width;
          if (!bits.variable) continue;
          if (!variables_[i].emplace(bits.text.text, TVariable{width, bits.width}).second) {
            Fault(bits.text.where, "variável repetida no opcode de " + text.name.text + ": " +
                                       bits.text.text);
            ok = false;
          }
        }
      }
    }
    return ok;
  }

  // A field's value: an opcode's variable, one of the field's names, a label, or hex that fits its width.
  bool FieldValue(const TName& text, const TMicroSignal& signal, const TVariables* variables,
                  std::uint64_t& value, std::optional<TVariable>& variable) {
    // Variables come first, then the field's value names, then labels, and hex last. The order
    // matters because names can look like hex: ADD is made of hex digits, yet in a field that
    // declares ADD it means that value's code.
    if (variables != nullptr) {
      if (const auto found = variables->find(text.text); found != variables->end()) {
        // A narrower variable is accepted; the field's upper bits are then 0.
        if (found->second.width > signal.width) {
          Fault(text.where, "a variável " + text.text + ", de " +
                                std::to_string(found->second.width) + " bits, não cabe em " +
                                signal.name + ", de " + std::to_string(signal.width) +
                                (signal.width == 1 ? " bit" : " bits"));
          return false;
        }
        variable = found->second;
        // The real value differs per opcode, so 0 is stored and the caller records a use for Put
        // to fill in.
        value = 0;
        return true;
      }
    }
    for (const auto& [name, code] : signal.valueNames) {
      if (name == text.text) {
        value = code;
        return true;
      }
    }
    if (const auto label = labels_.find(text.text); label != labels_.end()) {
      value = label->second;
      // A label's address is known here, so one too large for the field is a fault rather than
      // being cut to its low bits.
      if ((value & ~LowBits(signal.width)) != 0) {
        Fault(text.where, "o endereço " + std::to_string(value) + " de " + text.text +
                              " não cabe em " + signal.name + ", de " +
                              std::to_string(signal.width) + " bits");
        return false;
      }
      return true;
    }
    return Value(text, signal, value);
  }

  // A field's value, hex, that fits its width.
  bool Value(const TName& text, const TMicroSignal& signal, std::uint64_t& value) {
    if (!HexNumber(text.text, value)) {
      Fault(text.where, "valor inválido para " + signal.name + ": " + text.text +
                            " (dígitos hexadecimais)");
      return false;
    }
    // Any bit above the field's width makes the value too large: for 3 bits, 7 passes and 8 does
    // not.
    if ((value & ~LowBits(signal.width)) != 0) {
      Fault(text.where, "o valor " + text.text + " não cabe em " + signal.name + ", de " +
                            std::to_string(signal.width) + (signal.width == 1 ? " bit" : " bits"));
      return false;
    }
    return true;
  }

  // Computes a condition for all flag values at once. The nodes are in postfix order: a name or
  // constant pushes a truth column, NOT changes the top one, and the other operators merge the top
  // two. On a fault ok becomes false and an empty column is returned; ok is not set to true here,
  // so the caller must start it so.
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
        // The first flag is the most significant bit of the flag value. With two flags the first
        // has weight 1 and is set at values 2 and 3; the second has weight 0 and is set at 1 and
        // 3.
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
      // Inverting also sets the bits beyond the flag values in use, and the mask clears them
      // again.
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
    // A condition without nodes holds at each flag value.
    return stack.empty() ? all : stack.back();
  }

  static std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : " ") + name;
    return text;
  }

  // Turns a step's branches into masks and values. A branch with a fault is left out, and its
  // fault stops Run before any word is written. Pass nullptr for variables where the step belongs
  // to no single instruction, as with fetch and unused steps.
  TCompiledStep Compile(const TMicroStepText& step, const TVariables* variables) {
    TCompiledStep compiled{{}, PlaceOf(step.where), false};
    TTruth taken; // flag values an earlier branch holds at
    TTruth all;
    for (std::size_t f = 0; f < micro_.FlagValues(); ++f) all.set(f);
    for (const TMicroBranch& branch : step.branches) {
      TCompiledBranch out;
      out.place = PlaceOf(branch.where);
      bool ok = true;
      out.holds = branch.condition ? Evaluate(*branch.condition, ok) : all;
      // The earlier branch wins. With one flag, if the first branch holds at value 1, a following
      // branch without a condition is left with value 0.
      out.holds &= ~taken;
      taken |= out.holds;
      // Sets a field's bits; false after the fault of a field set twice.
      const auto put = [&](const TMicroSignal& signal, const TName& where, std::uint64_t value) {
        const std::uint64_t bits = LowBits(signal.width) << signal.bit;
        // The test uses the mask, not the value, so setting a field twice is a fault even when
        // both values agree.
        if ((out.mask & bits) != 0) {
          Fault(where.where, "sinal repetido no passo: " + signal.name);
          return false;
        }
        out.mask |= bits;
        out.value |= value << signal.bit;
        return true;
      };
      for (std::size_t s = 0; s < branch.sets.size(); ++s) {
        const TMicroSet& set = branch.sets[s];
        const auto found = signals_.find(set.signal.text);
        if (found == signals_.end()) {
          // A name that is no signal may be a jump, which uses up two entries: the jump's value
          // name and the label after it. The extra increment skips the label.
          if (Jump(branch.sets, s, put)) {
            ++s;
            continue;
          }
          // Reported only when nothing else explains the name: a faulty SIGNALS may have lost it,
          // and a failed jump has given its own fault. The mark is cleared afterwards so that the
          // next unknown name is reported.
          if (!block_.signalsFaulty && !jumpFaulty_) {
            Fault(set.signal.where, "sinal desconhecido: " + set.signal.text);
          }
          jumpFaulty_ = false;
          ok = false;
          continue;
        }
        const TMicroSignal& signal = micro_.signals[static_cast<std::size_t>(found->second)];
        // Naming a one-bit signal drives it to its active level, which is 0 for an active-low one.
        // For wider fields FieldValue replaces this.
        std::uint64_t value = signal.activeLow ? 0 : 1;
        std::optional<TVariable> variable;
        if (signal.width > 1) {
          if (!set.value) {
            Fault(set.signal.where, signal.name + " é um campo de " + std::to_string(signal.width) +
                                        " bits e precisa de um valor: " + signal.name + "=...");
            ok = false;
            continue;
          }
          if (!FieldValue(*set.value, signal, variables, value, variable)) {
            ok = false;
            continue;
          }
        } else if (set.value) {
          Fault(set.value->where, signal.name + " é um sinal de um bit: basta escrever " +
                                      signal.name + " no passo");
          ok = false;
          continue;
        }
        if (!put(signal, set.signal, value)) {
          ok = false;
          continue;
        }
        // Recorded after put has claimed the whole field in the mask with value 0, which lets Put
        // OR the opcode's bits in.
        if (variable) out.uses.push_back({variable->low, LowBits(variable->width), signal.bit});
      }
      if (ok) compiled.branches.push_back(out);
    }
    return compiled;
  }

  // "ZJMP BEQ_TRUE": a value of the JUMP field and the label NEXT then holds.
  template <typename TPut>
  bool Jump(const std::vector<TMicroSet>& sets, std::size_t s, const TPut& put) {
    // Returning false with jumpFaulty_ unset tells Compile that this is no jump at all and the
    // name is simply unknown.
    if (jump_ < 0 || sets[s].value) return false;
    const TMicroSignal& jump = micro_.signals[static_cast<std::size_t>(jump_)];
    const auto code = std::find_if(jump.valueNames.begin(), jump.valueNames.end(),
                                   [&](const auto& named) { return named.first == sets[s].signal.text; });
    if (code == jump.valueNames.end()) return false;
    // Set before the checks and cleared on success, so each failing return below reads as a fault
    // already reported.
    jumpFaulty_ = true;
    if (next_ < 0) return false; // JUMP without NEXT has its fault
    // What follows must be a bare name that is a label: an entry with a value of its own, or the
    // end of the list, is refused.
    if (s + 1 >= sets.size() || sets[s + 1].value || !labels_.count(sets[s + 1].signal.text)) {
      Fault(s + 1 < sets.size() ? sets[s + 1].signal.where : sets[s].signal.where,
            sets[s].signal.text + " salta para um rótulo: " + sets[s].signal.text + " NOME");
      return false;
    }
    const TMicroSignal& next = micro_.signals[static_cast<std::size_t>(next_)];
    std::uint64_t address = 0;
    std::optional<TVariable> none;
    if (!FieldValue(sets[s + 1].signal, next, nullptr, address, none)) return false;
    // Both go through put, so a step that also sets the JUMP or NEXT field itself is a repeat.
    // NEXT's bits enter the branch's mask, which keeps Put from replacing the target with the
    // following address.
    if (!put(jump, sets[s].signal, code->second) || !put(next, sets[s + 1].signal, address)) {
      return false;
    }
    jumpFaulty_ = false;
    return true;
  }

  // The opcodes an instruction names, each once; false after the fault.
  bool Opcodes(const TMicroInstructionText& text, std::size_t lines, const char* role,
               std::vector<std::uint32_t>& out) {
    const std::uint64_t count = std::uint64_t{1} << lines;
    for (const TMicroOpcodeText& opcode : text.opcodes) {
      if (opcode.bits.empty()) {
        std::uint64_t ends[2] = {0, 0};
        // A single opcode is treated as a range whose two ends are the same text, so 2A yields
        // just 0x2A.
        const TName* texts[2] = {&opcode.from, opcode.to ? &*opcode.to : &opcode.from};
        for (int e = 0; e < 2; ++e) {
          const TName* end = texts[e];
          std::uint64_t& value = ends[e];
          if (!HexNumber(end->text, value)) {
            Fault(end->where, "opcode inválido para " + text.name.text + ": " + end->text +
                                  " (dígitos hexadecimais)");
            return false;
          }
          if (value >= count) {
            Fault(end->where, "o opcode " + end->text + " não cabe nas " + std::to_string(lines) +
                                  " linhas de " + role);
            return false;
          }
        }
        const std::uint64_t from = ends[0], to = ends[1];
        if (to < from) {
          Fault(opcode.to->where, "o intervalo de opcodes " + opcode.from.text + ".." +
                                      opcode.to->text + " vai para trás");
          return false;
        }
        // Both ends are included, and the 64-bit counter can pass the largest 32-bit opcode
        // without wrapping.
        for (std::uint64_t v = from; v <= to; ++v) out.push_back(static_cast<std::uint32_t>(v));
        continue;
      }
      // Bits: the fixed ones, and every value of the others.
      std::uint32_t fixed = 0, free = 0;
      std::size_t width = 0;
      for (const TMicroBits& bits : opcode.bits) {
        for (int b = 0; b < bits.width; ++b) {
          fixed <<= 1;
          free <<= 1;
          // The variable test has to come first: a variable's text is its name, not a digit per
          // bit. For the pattern 1X0, fixed becomes 100 and free becomes 010 in binary.
          if (bits.variable || bits.text.text[static_cast<std::size_t>(b)] == 'X' ||
              bits.text.text[static_cast<std::size_t>(b)] == 'x') {
            free |= 1;
          } else if (bits.text.text[static_cast<std::size_t>(b)] == '1') {
            fixed |= 1;
          }
        }
        width += static_cast<std::size_t>(bits.width);
        if (width > lines) break;
      }
      if (width != lines) {
        Fault(opcode.from.where, "o opcode de " + text.name.text + " tem " +
                                     (width > lines ? "mais de " + std::to_string(lines)
                                                    : std::to_string(width)) +
                                     " bits; " + role + " tem " + std::to_string(lines) +
                                     (lines == 1 ? " linha" : " linhas"));
        return false;
      }
      // Every subset of the free bits, in increasing order.
      std::uint32_t sub = 0;
      do {
        out.push_back(fixed | sub);
        // Subtracting the mask carries past the fixed positions to the next subset. With free =
        // 101 in binary, sub runs 0, 1, 4, 5 and then returns to 0, which ends the loop. Without
        // free bits the loop runs once and gives fixed alone.
        sub = (sub - free) & free;
      } while (sub != 0);
    }
    return true;
  }

  // Gives each opcode its instruction and checks that the steps fit the counter. An instruction
  // with a fault is skipped while the loop goes on, so later ones are still checked, and the false
  // result keeps Run from filling the table.
  bool Instructions(std::size_t fetch) {
    bool ok = true;
    const std::size_t steps = micro_.Steps();
    if (fetch > steps) {
      Fault(block_.fetchWhere, "a busca tem " + std::to_string(fetch) + " passos; o contador STEP "
                               "conta " + std::to_string(steps));
      return false;
    }
    micro_.fetchSteps = static_cast<int>(fetch);
    // -1 marks an opcode without an instruction; Fill gives it the AS instruction or the unused
    // filler.
    micro_.byOpcode.assign(micro_.Opcodes(), -1);
    std::map<std::string, std::size_t> names;
    // Hex digits needed for the opcode lines, rounded up: 6 lines take (6 + 3) / 4 = 2 digits.
    const auto digits = (micro_.opcodeLines.size() + 3) / 4;
    for (const TMicroInstructionText& text : block_.instructions) {
      std::vector<std::uint32_t> opcodes;
      if (!Opcodes(text, micro_.opcodeLines.size(), "OPCODE", opcodes)) {
        ok = false;
        continue;
      }
      // All opcodes are compared before any is assigned, so a refused instruction leaves no
      // entries in byOpcode.
      const auto taken = std::find_if(opcodes.begin(), opcodes.end(),
                                      [&](std::uint32_t opcode) { return micro_.byOpcode[opcode] >= 0; });
      if (taken != opcodes.end()) {
        const TMicroInstruction& first =
            micro_.instructions[static_cast<std::size_t>(micro_.byOpcode[*taken])];
        Fault(text.opcodes.front().from.where, "o opcode " + Hex(*taken, digits) + " já é de " +
                                                   first.name + " (linha " +
                                                   std::to_string(first.place.line) + ")");
        ok = false;
        continue;
      }
      if (const auto [at, added] = names.emplace(text.name.text, text.name.where.line); !added) {
        Fault(text.name.where, "instrução declarada duas vezes: " + text.name.text + " (linha " +
                                   std::to_string(at->second) + ")");
        ok = false;
        continue;
      }
      // Fetch steps run before each instruction's own: with 8 steps and a fetch of 2, an
      // instruction may have up to 6.
      if (fetch + text.steps.size() > steps) {
        Fault(text.name.where, text.name.text + " tem " + std::to_string(fetch + text.steps.size()) +
                                   " passos com os " + std::to_string(fetch) +
                                   " da busca; o contador STEP conta " + std::to_string(steps));
        ok = false;
        continue;
      }
      for (const std::uint32_t opcode : opcodes) {
        micro_.byOpcode[opcode] = static_cast<int>(micro_.instructions.size());
      }
      // The pointer difference is the text's index in the block, which holds only while the loop
      // goes over that vector by reference. This push and the one to micro_.instructions must stay
      // paired, since Fill uses one index for both.
      textOf_.push_back(static_cast<std::size_t>(&text - block_.instructions.data()));
      micro_.instructions.push_back({text.name.text, opcodes.front(),
                                     static_cast<int>(text.steps.size()), PlaceOf(text.name.where)});
    }
    if (block_.unusedOpcodes && block_.unusedOpcodes->as) {
      const TName& as = *block_.unusedOpcodes->as;
      if (names.count(as.text) == 0) {
        Fault(as.where, "UNUSED OPCODES AS " + as.text + ": " + as.text + " não é uma instrução");
        ok = false;
      } else {
        for (std::size_t i = 0; i < micro_.instructions.size(); ++i) {
          if (micro_.instructions[i].name == as.text) asInstruction_ = static_cast<int>(i);
        }
      }
    }
    return ok;
  }

  // A SEQUENCER's words: each an instruction of one step, named by its label
  // ("FETCH", "FETCH+1"); the mapping PROM from the instructions' opcodes.
  bool Words() {
    bool ok = true;
    const std::size_t size = micro_.Opcodes();
    // Checked before the loop below, which writes byOpcode at each word's address and relies on
    // the program fitting.
    if (micro_.written > size) {
      Fault(block_.sequencer->keyword.where,
            "o microprograma tem " + std::to_string(micro_.written) + " palavras; SEQUENCER "
            "endereça " + std::to_string(size));
      return false;
    }
    micro_.byOpcode.assign(size, -1);
    // Words before the first label are named "-", "-+1" and so on.
    std::string label = "-";
    std::size_t since = 0, address = 0;
    for (const TMicroInstructionText& text : block_.instructions) {
      if (!text.name.text.empty()) {
        label = text.name.text;
        since = 0;
      }
      // Three counts run together: k is the step within its text, address the word within the
      // program, and since the distance from the last label. since carries on through texts
      // without a name, so their words continue the numbering of the label before them.
      for (std::size_t k = 0; k < text.steps.size(); ++k, ++address, ++since) {
        micro_.byOpcode[address] = static_cast<int>(micro_.instructions.size());
        textOf_.push_back(static_cast<std::size_t>(&text - block_.instructions.data()));
        stepOf_.push_back(k);
        micro_.instructions.push_back({since == 0 ? label : label + "+" + std::to_string(since),
                                       static_cast<std::uint32_t>(address), 1,
                                       PlaceOf(text.steps[k].where)});
      }
    }
    return Map() && ok;
  }

  // Builds the mapping table from opcode to word address. Without MAP it has nothing to do, unless
  // entries carry opcodes or UNUSED OPCODES is given, and both are faults then.
  bool Map() {
    const bool entries = std::any_of(block_.instructions.begin(), block_.instructions.end(),
                                     [](const TMicroInstructionText& text) { return !text.opcodes.empty(); });
    if (micro_.mapBits == 0) {
      if (block_.unusedOpcodes && !entries) {
        Fault(block_.unusedOpcodes->keyword.where,
              "num SEQUENCER, UNUSED OPCODES dá os outros opcodes da PROM de mapa: falta MAP");
        return false;
      }
      if (!entries) return true;
      const auto first = std::find_if(block_.instructions.begin(), block_.instructions.end(),
                                      [](const TMicroInstructionText& text) { return !text.opcodes.empty(); });
      Fault(first->opcodes.front().from.where,
            "o opcode de " + first->name.text + " vai para a PROM de mapa: falta MAP com os bits do opcode");
      return false;
    }
    bool ok = true;
    const auto lines = static_cast<std::size_t>(micro_.mapBits);
    // Without UNUSED OPCODES, opcodes that no entry claims map to address 0.
    std::uint32_t others = 0;
    if (block_.unusedOpcodes) {
      const TMicroUnusedText& unused = *block_.unusedOpcodes;
      std::uint64_t value = 0;
      if (!unused.as) {
        Fault(unused.keyword.where, "num SEQUENCER, UNUSED OPCODES dá a palavra dos outros opcodes "
                                    "no mapa: UNUSED OPCODES AS NOME");
        return false;
      }
      // A label is preferred to hex, as in FieldValue. A hex address must lie within what the
      // sequencer's lines can address, whether or not a word was written there.
      if (const auto label = labels_.find(unused.as->text); label != labels_.end()) {
        others = static_cast<std::uint32_t>(label->second);
      } else if (HexNumber(unused.as->text, value) && value < micro_.Opcodes()) {
        others = static_cast<std::uint32_t>(value);
      } else {
        Fault(unused.as->where, "UNUSED OPCODES AS " + unused.as->text + ": " + unused.as->text +
                                    " não é um rótulo nem um endereço do microprograma");
        return false;
      }
    }
    micro_.map.assign(std::size_t{1} << lines, others);
    // Remembers which text claimed an opcode. The map itself cannot tell, because it starts out
    // filled with the default address.
    std::vector<const TMicroInstructionText*> owner(micro_.map.size(), nullptr);
    const auto digits = (lines + 3) / 4;
    for (const TMicroInstructionText& text : block_.instructions) {
      if (text.opcodes.empty()) continue;
      std::vector<std::uint32_t> opcodes;
      if (!Opcodes(text, lines, "MAP", opcodes)) {
        ok = false;
        continue;
      }
      for (const std::uint32_t opcode : opcodes) {
        if (owner[opcode] != nullptr) {
          Fault(text.opcodes.front().from.where,
                "o opcode " + Hex(opcode, digits) + " já é de " + owner[opcode]->name.text +
                    " (linha " + std::to_string(owner[opcode]->name.where.line) + ")");
          ok = false;
          break;
        }
        owner[opcode] = &text;
        // std::map::at throws for an unknown key, so a text with opcodes must also carry a label.
        micro_.map[opcode] = static_cast<std::uint32_t>(labels_.at(text.name.text));
      }
    }
    return ok;
  }

  // digits is a minimum: 5 with two digits gives "05", while a larger value keeps all its digits.
  // The loop runs at least once, so 0 gives "0" even when no digits are asked for.
  static std::string Hex(std::uint64_t value, std::size_t digits) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    do {
      text.insert(text.begin(), kHex[value & 0xF]);
      value >>= 4;
    } while (value != 0 || text.size() < digits);
    return text;
  }

  // A step's words at an opcode (its variables') or a sequencer's address (NEXT's
  // default: the word after it).
  void Put(std::size_t opcode, std::size_t step, const TCompiledStep& compiled,
           bool follow = false) {
    // Stays 0 unless a sequencer's word is being written and NEXT was given, which turns the
    // default address below off.
    const std::uint64_t nextBits =
        follow && next_ >= 0 ? LowBits(micro_.signals[static_cast<std::size_t>(next_)].width)
                                   << micro_.signals[static_cast<std::size_t>(next_)].bit
                             : 0;
    for (std::size_t f = 0; f < micro_.FlagValues(); ++f) {
      const std::size_t cell = micro_.Cell(opcode, step, f);
      std::uint64_t word = rest_;
      TMicroPlace place = compiled.place;
      std::uint64_t set = 0;
      for (const TCompiledBranch& branch : compiled.branches) {
        // At most one branch holds at a flag value, so the search ends at the first one found.
        if (!branch.holds[f]) continue;
        // Clears the branch's fields out of the rest word before setting them, so a resting 1 does
        // not leak into a field set to 0.
        word = (word & ~branch.mask) | branch.value;
        for (const TVariableUse& use : branch.uses) {
          // With RA at low 2 and RB at low 0, both 2 bits wide, opcode 0x2D (10 11 01 in binary)
          // puts 3 into RA's field and 1 into RB's.
          word |= ((opcode >> use.low) & use.mask) << use.bit;
        }
        place = branch.place;
        set = branch.mask;
        break;
      }
      // Applies where the chosen branch did not set NEXT, and also where no branch held.
      if ((set & nextBits) == 0 && nextBits != 0) {
        const int bit = micro_.signals[static_cast<std::size_t>(next_)].bit;
        // The mask cuts the sum to the field's width: with a 4-bit NEXT, the word at address 15 is
        // followed by 0.
        word = (word & ~nextBits) | ((static_cast<std::uint64_t>(opcode + 1) << bit) & nextBits);
      }
      micro_.words[cell] = word;
      micro_.places[cell] = place;
      if (compiled.erased) {
        // Allocated at the first erased cell, so an empty list means that no cell is erased. The
        // words must already have their full size, which both fill methods see to.
        if (micro_.erased.empty()) micro_.erased.assign(micro_.words.size(), 0);
        micro_.erased[cell] = 1;
      }
    }
  }

  // Writes the table for OPCODE and STEP, going through every opcode and step. Run calls it only
  // after Instructions has succeeded, so the indexes used here are complete.
  void Fill(const std::vector<TCompiledStep>& fetch, const TCompiledStep& unusedSteps,
            const TCompiledStep& unusedOpcodes,
            const std::vector<std::vector<TCompiledStep>>& instructions) {
    const std::size_t cells = micro_.Opcodes() * micro_.Steps() * micro_.FlagValues();
    micro_.words.assign(cells, rest_);
    micro_.places.assign(cells, {});
    std::vector<const std::vector<TCompiledStep>*> byOpcode(micro_.Opcodes(), nullptr);
    for (std::size_t opcode = 0; opcode < micro_.Opcodes(); ++opcode) {
      const int index = micro_.byOpcode[opcode];
      if (index >= 0) byOpcode[opcode] = &instructions[textOf_[static_cast<std::size_t>(index)]];
    }
    const std::vector<TCompiledStep>* as =
        asInstruction_ >= 0 ? &instructions[textOf_[static_cast<std::size_t>(asInstruction_)]] : nullptr;
    for (std::size_t opcode = 0; opcode < micro_.Opcodes(); ++opcode) {
      // An opcode without an instruction borrows the steps of the one named by AS. Put still gets
      // the real opcode, so variables in those steps take their bits from it.
      const std::vector<TCompiledStep>* own = byOpcode[opcode] ? byOpcode[opcode] : as;
      for (std::size_t step = 0; step < micro_.Steps(); ++step) {
        // Fetch comes first for each opcode, used or not. With a fetch of 2, an instruction of 3
        // steps and 8 steps in all, steps 0 and 1 are fetch, 2 to 4 the instruction's own and 5 to
        // 7 unused.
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

  // Writes a sequencer's table, where a word is one address with the step fixed at 0. It relies on
  // Words having pushed one entry per written address to textOf_ and stepOf_.
  void FillWords(const TCompiledStep& unused, const std::vector<std::vector<TCompiledStep>>& texts) {
    const std::size_t cells = micro_.Opcodes() * micro_.FlagValues();
    micro_.words.assign(cells, rest_);
    micro_.places.assign(cells, {});
    for (std::size_t address = 0; address < micro_.Opcodes(); ++address) {
      if (address < micro_.written) {
        Put(address, 0, texts[textOf_[address]][stepOf_[address]], true);
      } else {
        // No follow here: beyond the program, NEXT keeps its rest value unless the unused step
        // sets it.
        Put(address, 0, unused);
      }
    }
  }

  const TMicroBlock& block_;
  const std::vector<std::string>& texts_;
  // Set when an address or field declaration was faulty, so that names missing because of it are
  // not reported again.
  bool quietNames_;
  TMicrocode& micro_;
  TFaults& faults_;
  std::vector<TFault>& notes_;
  std::map<std::string, int, std::less<>> lines_;
  std::map<std::string, const TField*, std::less<>> fields_;
  // Maps a name to an index rather than a pointer, because micro_.signals still grows while this
  // is being filled.
  std::map<std::string, int, std::less<>> signals_;
  std::vector<std::string> flagNames_;
  // Silences Evaluate about unknown flags once the flag list itself has failed.
  bool flagsFaulty_ = false;
  std::vector<std::size_t> textOf_; // of each instruction in the table: its index in the block
  std::vector<std::size_t> stepOf_; // a sequencer's word: its step in that text
  // Complete once Signals has run; Put and both fill methods start from it.
  std::uint64_t rest_ = 0;
  int next_ = -1, jump_ = -1;       // signals of NEXT and JUMP
  bool jumpFaulty_ = false;         // a jump's fault is said: its name is no unknown signal
  int asInstruction_ = -1;          // UNUSED OPCODES AS NAME
  std::map<std::string, std::size_t, std::less<>> labels_;
  // Kept for the message about a repeated label, which names the line of the first one.
  std::map<std::string, std::uint32_t> labelLines_;
  std::vector<TVariables> variables_; // of each instruction text
};

} // namespace

// Leaves result.logic and result.microcode as they were unless resolving succeeds; faults and
// notes may be added in either case. Without a MICROCODE block it does nothing.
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
  // The faults already gathered are passed on before this return, so stopping here does not lose
  // them.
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
  // Counted after the faults added above, so only those found by the resolver hold the result
  // back.
  const std::size_t before = faults.Count();
  TResolver(block, parsed, *microcode, faults, result.notes).Run();
  // The resolver can stop without a new fault, when the cause was already reported by the parser;
  // an empty word table reveals that case.
  if (faults.Count() != before || microcode->words.empty()) return;
  // Has to come before the move below, which empties the local pointer.
  logic.bits = SliceBits(*microcode, 0);
  result.microcode = std::move(microcode);
}

} // namespace prombin::logic::detail
