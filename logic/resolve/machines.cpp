// TABLE and SEQUENCE: names to lines, values to numbers, then their semantics.

#include "logic/resolve/machines.h"

#include "logic/description/constant.h"
#include "logic/resolve/sequence.h"
#include "logic/resolve/table.h"

#include <algorithm>

namespace prombin::logic::detail {

namespace {

// NAME for NAME.d (or .D).
std::string_view Base(std::string_view name) {
  // The result is a view into the caller's string, so it must not outlive that string.
  const std::size_t dot = name.find('.');
  return dot == std::string_view::npos ? name : name.substr(0, dot);
}

// Turns the names and numbers of one TABLE or SEQUENCE as written into lines, weights and values.
// A method that cannot do so returns false, and what it has filled in by then is partial and must
// not be applied.
class TResolver {
public:
  TResolver(const TMachineNames& names, const TLogic& logic, TFaults& faults,
            std::vector<TFault>& notes)
      : names_(names), logic_(logic), faults_(faults), notes_(notes) {}

  bool faulty = false;

  // The data bit of NAME or NAME.d.
  int DataBit(const std::string& name) const { return names_.data(Base(name)); }
  // Looked up without the extension, since a pin is declared as NAME while a list may say NAME.d.
  bool Low(const std::string& name) const { return names_.low(Base(name)); }

  // Text and position are set before the value is read, so they are there even on failure. When
  // shown is given it replaces the text kept for later messages, while the fault raised here still
  // quotes the text that was parsed.
  bool Number(const TName& text, TNumber& number, const std::string& shown = {}) {
    TConstant constant;
    number.text = shown.empty() ? text.text : shown;
    number.where = text.where;
    if (ReadConstant(text.text, constant)) {
      number.value = constant.value;
      number.open = constant.dontCare;
      return true;
    }
    return Fail(text.where, "valor inválido: " + text.text +
                                " (dígitos hexadecimais, ou binários, octais ou decimais depois de "
                                "'b', 'o' ou 'd'; X para os que não importam)");
  }

  // A list of address lines (data: data bits) with CUPL's weights.
  bool Lines(const TNameList& list, bool data, TLineList& lines) {
    lines = TLineList{};
    lines.text = list.text;
    std::vector<std::string> texts;
    // Only a lone name without brackets in an address list can stand for a field. Anything else,
    // and a lone name that is no field, goes through the loop below as plain lines.
    const TField* field =
        !data && !list.bracketed && list.names.size() == 1 ? names_.field(list.names[0].text) : nullptr;
    if (field != nullptr) {
      // The field's own weights, as its values have them.
      for (std::size_t i = 0; i < field->lines.size(); ++i) {
        const int line = field->lines[i];
        // Without own numbers the leftmost line is the most significant: in a field of four lines,
        // index 0 takes weight 3 and index 3 takes weight 0.
        const int weight = field->valueBits.empty()
                               ? static_cast<int>(field->lines.size() - 1 - i)
                               : field->valueBits[i];
        lines.lines.push_back({line, weight, false,
                               logic_.names.address[static_cast<std::size_t>(line)],
                               list.names[0].where});
      }
      return true;
    }
    for (std::size_t i = 0; i < list.names.size(); ++i) {
      const TName& name = list.names[i];
      const int line = data ? DataBit(name.text) : names_.address(name.text);
      if (line < 0) {
        Unknown(name, data);
        return false;
      }
      // Compared by the resolved line and not by the text, so Q and Q.d in one data list count as
      // the same bit.
      if (std::any_of(lines.lines.begin(), lines.lines.end(),
                      [&](const TListLine& other) { return other.line == line; })) {
        return Fail(name.where, "linha repetida em " + list.text + ": " + name.text);
      }
      // A pin's level: an active-low pin's value is its line's low level.
      lines.lines.push_back({line, 0, list.inverted[i] != Low(name.text), name.text, name.where});
      texts.push_back(name.text);
    }
    bool mixed = false;
    // Weights needs every name at once, because a single name without its own number moves the
    // whole list to counting by place. Its result runs parallel to texts, and so to lines.lines.
    const std::vector<int> weights = Weights(texts, mixed);
    if (mixed) {
      notes_.push_back(At(list.where, "a lista " + list.text +
                                          " tem nomes sem número próprio: seus valores contam "
                                          "pela posição, o último nome no bit 0"));
    }
    for (std::size_t i = 0; i < weights.size(); ++i) lines.lines[i].weight = weights[i];
    return true;
  }

  // Stops at the first unknown name, with the outputs before it already in outs. An empty list
  // succeeds and adds nothing.
  bool Outputs(const TNameList& list, std::vector<TOutName>& outs) {
    for (std::size_t i = 0; i < list.names.size(); ++i) {
      const TName& name = list.names[i];
      const int bit = DataBit(name.text);
      if (bit < 0) {
        Unknown(name, true);
        return false;
      }
      outs.push_back({bit, list.inverted[i] != Low(name.text), name.text, name.where});
    }
    return true;
  }

  // Always returns false, so a caller can report and give up in one return statement.
  bool Fail(const TWhere& where, std::string message) {
    faults_.Add(At(where, std::move(message)));
    faulty = true;
    return false;
  }

private:
  // Looks the name up on the other side first, so that a line used in the wrong place gets a more
  // telling message than an unknown one. With quietUnknown nothing is reported, yet faulty is
  // still set and the callers still return false.
  void Unknown(const TName& name, bool data) {
    faulty = true;
    if (data && names_.address(name.text) >= 0) {
      (void)Fail(name.where, name.text + " é uma linha de endereço; aqui vão bits de dados");
    } else if (!data && DataBit(name.text) >= 0) {
      (void)Fail(name.where, name.text + " é um bit de dados; aqui vão linhas de endereço");
    } else if (!names_.quietUnknown) {
      (void)Fail(name.where, "nome desconhecido: " + name.text);
    }
  }

  const TMachineNames& names_;
  const TLogic& logic_;
  TFaults& faults_;
  std::vector<TFault>& notes_;
};

void Table(const TTableText& text, TResolver& resolver, TLogic& logic, TFaults& faults) {
  TTable table;
  table.where = text.where;
  // The outputs are not looked at when the inputs fail, and the rows are not read when either list
  // fails.
  if (!resolver.Lines(text.inputs, false, table.inputs) ||
      !resolver.Lines(text.outputs, true, table.outputs)) {
    return;
  }
  bool ok = true;
  for (const TTableRowText& rowText : text.rows) {
    TTableRow row;
    row.where = rowText.where;
    for (const TTableInputText& input : rowText.inputs) {
      TRowInput value;
      // Number stands before ok so that it runs even after an earlier failure; with the operands
      // swapped, only the first bad number of the table would be reported.
      ok = resolver.Number(input.low, value.low) && ok;
      if (input.high) {
        value.high.emplace();
        ok = resolver.Number(*input.high, *value.high) && ok;
      }
      row.inputs.push_back(std::move(value));
    }
    ok = resolver.Number(rowText.output, row.output) && ok;
    table.rows.push_back(std::move(row));
  }
  // One bad number keeps the whole table from being applied, not just its row.
  if (ok) ApplyTable(table, logic.shape.addressLines, logic.bits, faults);
}

// Resolves the state field, pairs each of its lines with the data bit that carries its next state,
// then reads the present states and applies them only if all of them resolved.
void Sequence(const TSequenceText& text, const TMachineNames& names, TResolver& resolver,
              TLogic& logic, TFaults& faults, std::vector<TFault>& notes) {
  TSequence sequence;
  sequence.where = text.where;
  if (!resolver.Lines(text.field, false, sequence.present)) return;
  for (std::size_t i = 0; i < sequence.present.lines.size(); ++i) {
    const TListLine& line = sequence.present.lines[i];
    if (line.inverted) {
      (void)resolver.Fail(line.where, "o campo de estado não aceita linhas em nível baixo: " +
                                          line.name + " (o estado 0 é o de todas as linhas em 0)");
      return;
    }
    const int bit = resolver.DataBit(line.name);
    if (bit < 0) {
      (void)resolver.Fail(line.where, "falta " + line.name + ".d em DATA: o bit de dados que "
                                          "leva o próximo estado ao registrador de " +
                                          line.name);
      return;
    }
    // Runs parallel to present.lines: entry i is the data bit that feeds line i, so neither list
    // may be reordered alone.
    sequence.nextBits.push_back(bit);
    // The state's register, where DATA's "NAME.d" has not declared it already.
    std::vector<TRegister>& registers = logic.sequential.registers;
    // Compared by data bit, so two sequences over the same state lines add each register once.
    if (std::none_of(registers.begin(), registers.end(),
                     [&](const TRegister& reg) { return reg.dataBit == bit; })) {
      registers.push_back({bit, line.line, std::string(Base(line.name))});
    }
  }
  bool ok = true;
  for (const TPresentText& presentText : text.presents) {
    TPresent present;
    ok = resolver.Number(presentText.code, present.code, presentText.shown) && ok;
    for (const TSeqStatementText& statementText : presentText.statements) {
      TSeqStatement statement;
      statement.kind = statementText.kind;
      statement.where = statementText.where;
      // Only the two conditional kinds have a condition to compile. A failure here does not end
      // the loop, so faults in later statements are still reported.
      if (statementText.kind == TSeqKind::skIfNext || statementText.kind == TSeqKind::skIfOut) {
        if (!names.compile(statementText.condition, statement.condition)) {
          resolver.faulty = true;
          ok = false;
        }
      }
      if (statementText.kind == TSeqKind::skNext || statementText.kind == TSeqKind::skIfNext ||
          statementText.kind == TSeqKind::skDefaultNext) {
        ok = resolver.Number(statementText.next, statement.next, statementText.nextShown) && ok;
      }
      ok = resolver.Outputs(statementText.outs, statement.outs) && ok;
      present.statements.push_back(std::move(statement));
    }
    sequence.presents.push_back(std::move(present));
  }
  // The first sequence to get this far sets the state field; later ones leave it as it is.
  if (!logic.sequential.stateField) {
    TField field;
    field.name = text.field.bracketed ? text.field.text : text.field.names[0].text;
    field.text = text.field.text;
    // A copy is sorted, as nextBits depends on the order of present.lines. Lines with weights 0, 1
    // and 2 come out as 2, 1, 0, the most significant first.
    std::vector<TListLine> byWeight = sequence.present.lines;
    std::stable_sort(byWeight.begin(), byWeight.end(),
                     [](const TListLine& a, const TListLine& b) { return a.weight > b.weight; });
    for (const TListLine& line : byWeight) field.lines.push_back(line.line);
    logic.sequential.stateField = std::move(field);
  }
  if (ok) ApplySequence(sequence, logic.shape.addressLines, logic.bits, faults, notes);
}

} // namespace

void ResolveMachines(TResolution& resolution) {
  TCompiler& compiler = resolution.compiler;
  // Builds a lookup for one kind of symbol: its index, or -1 when the name is unknown or is of
  // another kind.
  const auto of = [&compiler](TSymbolKind kind) {
    return [&compiler, kind](std::string_view name) {
      const auto found = compiler.symbols.find(name);
      return found != compiler.symbols.end() && found->second.kind == kind ? found->second.index
                                                                           : -1;
    };
  };
  TMachineNames names;
  names.address = of(TSymbolKind::skAddress);
  // Goes through dataOf and not the symbols, because a data name's symbol may by now be a
  // register, an equation or, when read back, an address line.
  names.data = [&resolution](std::string_view name) {
    const auto found = resolution.dataOf.find(name);
    return found == resolution.dataOf.end() ? -1 : found->second;
  };
  names.low = [&resolution](std::string_view name) { return resolution.PinLow(name); };
  // The pointer leads into compiler.fields, so no field may be added while it is in use.
  names.field = [&compiler, index = of(TSymbolKind::skField)](std::string_view name) {
    const int at = index(name);
    return at < 0 ? nullptr : &compiler.fields[static_cast<std::size_t>(at)];
  };
  names.compile = [&resolution](const TExpression& expression, std::vector<TStep>& steps) {
    if (resolution.compiler.Compile(expression, steps)) return true;
    if (!resolution.compiler.silent) resolution.faults.Add(resolution.result.fault);
    return false;
  };
  names.quietUnknown = compiler.quietUnknown;
  ResolveMachines(resolution.parsed, names, resolution.result.logic, resolution.faults,
                  resolution.result.notes);
}

// All tables are applied before any sequence, whatever their order in the text, and both work on
// the same logic.bits.
void ResolveMachines(const TParsed& parsed, const TMachineNames& names, TLogic& logic,
                     TFaults& faults, std::vector<TFault>& notes) {
  TResolver resolver(names, logic, faults, notes);
  for (const TTableText& table : parsed.tables) Table(table, resolver, logic, faults);
  for (const TSequenceText& sequence : parsed.sequences) {
    Sequence(sequence, names, resolver, logic, faults, notes);
  }
}

} // namespace prombin::logic::detail
