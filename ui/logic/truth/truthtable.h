#pragma once

// The Logic window's truth table: one row per address of the image, its
// address in hex, then a column per address line (the most significant on
// the left) and per data bit (the highest on the left), cells 0 or 1, the
// cells where an output is asserted tinted ("/NAME": where it is 0). Painted
// from the data, visible rows only, the header fixed above them. A filter
// leaves only the rows where its expression holds.

#include "logic/logic.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

struct TTruthData {
  std::vector<std::uint8_t> bytes;
  std::vector<bool> unknown; // per byte, a value that is no hex number; empty: all known
  int addressLines = 0;
  int dataBits = 8;
  QStringList addressNames;    // line i at index i
  QStringList dataNames;       // bit b at index b, "/NAME" when active-low
  std::vector<bool> activeLow; // per data bit
};

class QPainter;

class TTruthTable final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TTruthTable(QWidget* parent = nullptr);

  void SetData(TTruthData data);
  [[nodiscard]] const TTruthData& Data() const { return data_; }
  // Only the rows where filter holds; none: every row.
  void SetFilter(std::optional<prombin::logic::TFilter> filter);

  // The rows shown, in order, and the address each shows.
  [[nodiscard]] std::int64_t RowCount() const;
  [[nodiscard]] std::int64_t AddressAt(std::int64_t row) const;
  // The columns' headers, left to right: the address, the address lines, the data bits.
  [[nodiscard]] QStringList Headers() const;
  // A cell's text: the address in hex in column 0, else "0", "1" or "?".
  [[nodiscard]] QString Cell(std::int64_t row, int column) const;
  // Whether a data cell shows its output asserted (and is tinted).
  [[nodiscard]] bool Asserted(std::int64_t row, int column) const;
  // The rectangle of a cell in the viewport as painted now.
  [[nodiscard]] QRect CellRect(std::int64_t row, int column) const;
  [[nodiscard]] int RowHeight() const { return rowHeight_; }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct TPaintSpan;
  void PaintRow(QPainter& painter, const TPaintSpan& span, std::int64_t row) const;
  void PaintHeader(QPainter& painter, const TPaintSpan& span) const;
  // A column's left edge in the viewport, scrolled by dx, and its width as painted.
  [[nodiscard]] int ColumnLeft(int column, int dx) const;
  [[nodiscard]] int ColumnWidth(int column) const;
  void Measure();
  void Filter();
  void UpdateScrollBars();
  [[nodiscard]] int Columns() const { return 1 + data_.addressLines + data_.dataBits; }
  // The bit a column shows: an address line for 1..lines, a data bit after them.
  [[nodiscard]] int LineOf(int column) const;
  [[nodiscard]] int BitOf(int column) const;

  TTruthData data_;
  std::optional<prombin::logic::TFilter> filter_;
  std::vector<std::uint32_t> rows_; // with a filter: the addresses shown
  std::vector<int> left_;           // each column's left edge, then the right end
  int rowHeight_ = 16;
  int addressDigits_ = 1;
  QPixmap digits_[2]; // "0" and "1" as painted, one cell wide
};
