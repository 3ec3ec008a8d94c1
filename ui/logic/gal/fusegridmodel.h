#pragma once

// What the GAL tab's fuse grid shows: the array's rows grouped by the output
// whose block holds them (the 22V10's AR and SP rows as blocks of their own),
// its columns named by the pin that feeds each one, and every fuse's state.
// Made on a worker from a device, a mode and the fuses; no widgets.

#include "fusemap/fusemap.h"

#include <QString>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TFuseGridColumn {
  int pin = 0;             // 0: no pin feeds it in this mode
  bool complement = false; // the pin's complement
  QString name;            // the pin's name, empty when it has none
};

struct TFuseGridRow {
  int arrayRow = 0;
  QString block;           // on the block's first row only: "19 RAMCS", "AR"
  bool enable = false;     // the block's output-enable term
  bool disabled = false;   // its product-term fuse is off: the row takes no part
  bool never = false;      // a signal and its complement both linked: never true
};

struct TFuseGridModel {
  QString device;
  int columns = 0;
  std::vector<TFuseGridColumn> columnInfo;
  std::vector<TFuseGridRow> rows; // in block order
  std::vector<std::uint8_t> fuses; // the whole map, one 0/1 per fuse

  [[nodiscard]] int FuseNumber(std::size_t row, int column) const {
    return rows[row].arrayRow * columns + column;
  }
  // The fuse is 1 (the link open): the column takes no part in the term.
  [[nodiscard]] bool Set(std::size_t row, int column) const {
    return fuses[static_cast<std::size_t>(FuseNumber(row, column))] != 0;
  }
};

// The grid of fuses for device in layout. names: per pin (index = pin), may be shorter.
[[nodiscard]] TFuseGridModel MakeFuseGrid(const prombin::fusemap::TDevice& device,
                                          const prombin::fusemap::TLayout& layout,
                                          std::span<const std::uint8_t> fuses,
                                          const std::vector<std::string>& names);
