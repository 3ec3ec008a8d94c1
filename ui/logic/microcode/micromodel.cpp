/*
 * Turns microcode, and a comparison with a read-back when there is one, into rows of plain cells
 * ready to be painted. MakeMicroGrid writes the column headers, then has TGridMaker split the
 * opcodes into groups and add the rows of each group in turn. Cell fills one cell from the group's
 * first opcode but looks for differences under all its opcodes. The maker keeps references and
 * pointers to its inputs, which must outlive it; the finished model holds its own texts and
 * numbers.
 */
#include "ui/logic/microcode/micromodel.h"

#include <unordered_map>

using namespace prombin;

namespace {

constexpr qsizetype kMaxDifferencesTold = 8; // in one cell's tooltip

// Pads with zeros and never cuts: 7 in two digits is "07", while a longer value keeps all its
// digits.
QString Hex(std::uint64_t value, int digits) {
  return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// "C=1 Z=0": the flags' lines, the first the highest bit of the value.
QString FlagsText(const logic::TMicrocode& micro, std::size_t flags) {
  QStringList parts;
  const std::size_t count = micro.flagLines.size();
  // For two lines and flags = 2, j = 0 shifts by 1 and gives 1, j = 1 shifts by 0 and gives 0: the
  // first name gets 1, the second 0.
  for (std::size_t j = 0; j < count; ++j) {
    const auto line = static_cast<std::size_t>(micro.flagLines[j]);
    parts << QStringLiteral("%1=%2")
                 .arg(QString::fromStdString(micro.names.address[line]))
                 .arg((flags >> (count - 1 - j)) & 1);
  }
  return parts.join(QLatin1Char(' '));
}

// An instruction, or the opcodes without one: the rows of the grid it takes.
struct TGroup {
  QString title;
  std::vector<std::size_t> opcodes;
  std::size_t ownSteps = 0; // steps it writes itself, the fetch's among them
};

class TGridMaker {
public:
  // Opcode digits are the opcode lines divided by four, rounded up, and at least one: 5 lines give
  // (5 + 3) / 4 = 2.
  TGridMaker(const logic::TMicrocode& micro, const logic::TMicroComparison* comparison)
      : micro_(micro), opDigits_(std::max<int>(1, static_cast<int>(micro.opcodeLines.size() + 3) / 4)) {
    // A comparison that ended in a fault marks no cell; its message still reaches the model
    // through MakeMicroGrid.
    if (comparison && comparison->fault.empty()) {
      for (const logic::TMicroDifference& difference : comparison->cells)
        differences_[difference.cell] = &difference;
    }
  }

  // Groups come in opcode order, one for each opcode that has an instruction, so an instruction
  // found under two opcodes gets two. The opcodes without one are gathered in a single group,
  // placed last and left out when empty; no group is thus without opcodes, which AddRows and Cell
  // need for front().
  [[nodiscard]] std::vector<TGroup> Groups() const {
    std::vector<TGroup> groups;
    TGroup unused{micro_.sequencer ? QStringLiteral("sem palavra") : QStringLiteral("sem instrução"), {},
                  static_cast<std::size_t>(micro_.fetchSteps)};
    for (std::size_t opcode = 0; opcode < micro_.Opcodes(); ++opcode) {
      const int index = micro_.byOpcode[opcode];
      if (index < 0) {
        unused.opcodes.push_back(opcode);
        continue;
      }
      const logic::TMicroInstruction& instruction = micro_.instructions[static_cast<std::size_t>(index)];
      groups.push_back({Hex(opcode, opDigits_) + QLatin1Char(' ') + QString::fromStdString(instruction.name),
                        {opcode},
                        static_cast<std::size_t>(micro_.fetchSteps + instruction.steps)});
    }
    if (!unused.opcodes.empty()) groups.push_back(std::move(unused));
    return groups;
  }

  void AddRows(const TGroup& group, TMicroGridModel& model) const {
    const std::size_t steps = micro_.Steps();
    const std::size_t first = group.opcodes.front();
    std::vector<bool> matter(steps);
    bool anyMatter = false;
    for (std::size_t step = 0; step < steps; ++step) {
      // Asked of the first opcode alone, which speaks for the whole group.
      matter[step] = logic::FlagsMatter(micro_, first, step);
      anyMatter = anyMatter || matter[step];
    }
    // One step that depends on the flags is enough to split the whole group into sub-rows.
    const std::size_t subRows = anyMatter ? micro_.FlagValues() : 1;
    for (std::size_t r = 0; r < subRows; ++r) {
      TMicroGridRow row;
      row.title = r == 0 ? group.title : QString();
      row.flags = anyMatter ? FlagsText(micro_, r) : QString();
      row.opcode = first;
      for (std::size_t step = 0; step < steps; ++step) {
        TMicroGridCell cell = Cell(group, step, matter[step] ? std::optional<std::size_t>(r) : std::nullopt);
        // A step the flags do not change becomes one tall cell: with four values of the flags, the
        // first sub-row gets a span of 4 and the other three are covered. The first sub-row is
        // never covered, so a search upwards for the drawing row stops within the group.
        if (anyMatter && !matter[step]) {
          cell.span = r == 0 ? subRows : 1;
          cell.covered = r != 0;
        }
        row.cells.push_back(std::move(cell));
      }
      model.rows.push_back(std::move(row));
    }
  }

private:
  // The grid's cell of a group at a step: one value of the flags, or all of them.
  [[nodiscard]] TMicroGridCell Cell(const TGroup& group, std::size_t step,
                                    std::optional<std::size_t> flags) const {
    TMicroGridCell cell;
    // Without a given value the cell shows the word for flags 0, the same as for the others where
    // the flags do not matter.
    cell.cell = micro_.Cell(group.opcodes.front(), step, flags.value_or(0));
    cell.text = QString::fromStdString(logic::AssertedText(micro_, micro_.words[cell.cell]));
    cell.line = micro_.places[cell.cell].line;
    cell.column = micro_.places[cell.cell].column;
    cell.unused = step >= group.ownSteps;
    for (const std::size_t opcode : group.opcodes) {
      // One pass for a given value of the flags, otherwise all of them, so a spanning cell also
      // reports differences its sub-rows would have shown.
      for (std::size_t f = flags.value_or(0); f < (flags ? *flags + 1 : micro_.FlagValues()); ++f) {
        const auto found = differences_.find(micro_.Cell(opcode, step, f));
        if (found == differences_.end()) continue;
        cell.differs = true;
        if (cell.differences.size() < kMaxDifferencesTold)
          cell.differences << Difference(opcode, step, f, *found->second);
        else if (cell.differences.size() == kMaxDifferencesTold)
          cell.differences << QStringLiteral("…");
      }
    }
    return cell;
  }

  // "opcode 07, passo 2, C=1 Z=0: IO J (chip 1, endereço 0x01C5)"
  [[nodiscard]] QString Difference(std::size_t opcode, std::size_t step, std::size_t flags,
                                   const logic::TMicroDifference& difference) const {
    QStringList signals;
    for (const int s : logic::SignalsOf(micro_, difference.bits))
      signals << QString::fromStdString(micro_.signals[static_cast<std::size_t>(s)].name);
    QString text = QStringLiteral("opcode %1, passo %2").arg(Hex(opcode, opDigits_)).arg(step);
    if (!micro_.flagLines.empty()) text += QStringLiteral(", ") + FlagsText(micro_, flags);
    // The differing bits may belong to no named signal; the text then says so instead of ending at
    // the colon.
    text += QStringLiteral(": ") + (signals.isEmpty() ? QStringLiteral("bits sem sinal")
                                                      : signals.join(QLatin1Char(' ')));
    // At least four digits, more when the address needs them: 18 lines give (18 + 3) / 4 = 5. The
    // chip is named only when there are several images.
    const int addressDigits = std::max(4, (micro_.shape.addressLines + 3) / 4);
    text += micro_.Images() > 1
                ? QStringLiteral(" (chip %1, endereço 0x%2)").arg(difference.chip).arg(Hex(difference.address, addressDigits))
                : QStringLiteral(" (endereço 0x%1)").arg(Hex(difference.address, addressDigits));
    return text;
  }

  const logic::TMicrocode& micro_;
  int opDigits_;
  std::unordered_map<std::size_t, const logic::TMicroDifference*> differences_;
};

} // namespace

TMicroGridModel MakeMicroGrid(const logic::TMicrocode& microcode,
                              const logic::TMicroComparison* comparison) {
  TMicroGridModel model;
  for (std::size_t step = 0; step < microcode.Steps(); ++step) model.steps << QString::number(step);
  model.fetchSteps = static_cast<std::size_t>(microcode.fetchSteps);
  const TGridMaker maker(microcode, comparison);
  for (const TGroup& group : maker.Groups()) maker.AddRows(group, model);
  // Without a comparison the text stays empty, which differs from one that found nothing, where it
  // says the two are equal. A fault goes before the count, since an empty list of cells would
  // otherwise read as equality.
  if (comparison) {
    model.differing = comparison->cells.size();
    if (!comparison->fault.empty()) {
      model.comparison = QString::fromStdString(comparison->fault);
    } else if (comparison->cells.empty()) {
      model.comparison = QStringLiteral("a lista é igual ao projeto");
    } else {
      model.comparison = QStringLiteral("a lista difere do projeto em %1 %2 (%3 %4)")
                             .arg(comparison->cells.size())
                             .arg(comparison->cells.size() == 1 ? QStringLiteral("célula")
                                                                : QStringLiteral("células"))
                             .arg(comparison->bytes)
                             .arg(comparison->bytes == 1 ? QStringLiteral("byte")
                                                         : QStringLiteral("bytes"));
    }
  }
  return model;
}
