#pragma once

// What the Microcódigo tab shows, as plain data: a row for each instruction
// (a sub-row for each value of the flags when they change any of its steps;
// the opcodes no instruction takes share one row), a column for each step,
// each cell the signals its control word asserts and, against a read-back,
// the signals it got wrong. No widgets: it is made on a worker thread.

#include "logic/microcode.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

struct TMicroGridCell {
  QString text;              // "IO MI ALU=5"; "-" when nothing is asserted
  std::size_t cell = 0;      // the table's cell it shows (the first, when it stands for several)
  std::uint32_t line = 0;    // where the step that gives it is written; 0: nowhere
  std::uint32_t column = 0;
  std::size_t span = 1;      // rows it covers: an instruction's sub-rows when the flags do not matter here
  bool covered = false;      // drawn by the cell of a row above (span)
  bool unused = false;       // a step no instruction writes (UNUSED STEPS, UNUSED OPCODES)
  bool differs = false;      // the read-back differs in it
  QStringList differences;   // "opcode 07, passo 2, C=1 Z=0: J (endereço 0x01C5 do chip 1)"
};

struct TMicroGridRow {
  QString title;             // "07 JC", or "sem instrução" on the first sub-row; empty on the rest
  QString flags;             // "C=1 Z=0" on a sub-row; empty when the flags matter to no step
  std::size_t opcode = 0;    // the first opcode it shows
  std::vector<TMicroGridCell> cells; // one per step
};

struct TMicroGridModel {
  std::vector<TMicroGridRow> rows;
  QStringList steps;         // the columns' headers: "0", "1", ...
  std::size_t fetchSteps = 0; // the first columns, the fetch every instruction starts with
  std::size_t differing = 0; // cells (opcode, step, flags) the read-back got wrong
  QString comparison;        // what the read-back comparison says; empty without one

  [[nodiscard]] std::size_t Steps() const { return static_cast<std::size_t>(steps.size()); }
};

// The grid of microcode; comparison, when given, marks the cells it names.
[[nodiscard]] TMicroGridModel MakeMicroGrid(const prombin::logic::TMicrocode& microcode,
                                            const prombin::logic::TMicroComparison* comparison);
