#pragma once

// The microcode grid (ui/logic/microcode/micromodel.h), painted from its model, only
// the rows in view: instructions down with their flags' sub-rows, steps
// across (the fetch's headers shaded), each cell its signals; the cells a
// read-back got wrong in red, their tooltips saying which opcode, step,
// flags and signals. The headers stay in place while the cells scroll. A
// click or Enter on a cell asks for its line in the editor.

#include "ui/logic/microcode/micromodel.h"

#include <QAbstractScrollArea>

#include <memory>
#include <vector>

class QPainter;

class TMicroGrid final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TMicroGrid(QWidget* parent = nullptr);

  void SetModel(std::shared_ptr<const TMicroGridModel> model);
  [[nodiscard]] const TMicroGridModel& Model() const { return *model_; }

  // The cell under the keyboard (the first row of a spanning cell); -1 when none.
  [[nodiscard]] int CurrentRow() const { return row_; }
  [[nodiscard]] int CurrentStep() const { return step_; }
  void SetCurrent(int row, int step);
  // Where a cell is painted in the viewport now (a spanning cell whole).
  [[nodiscard]] QRect CellRect(int row, int step) const;

Q_SIGNALS:
  // A cell was clicked or Enter pressed on it: where its step is written.
  void cellActivated(int line, int column);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void Measure();
  void UpdateScrollBars();
  void Activate();
  [[nodiscard]] int SpanTop(int row, int step) const; // the row that draws the cell
  [[nodiscard]] int RowAt(int y) const;               // -1 in the header or past the rows
  [[nodiscard]] int StepAt(int x) const;              // -1 in the row headers or past the steps
  [[nodiscard]] int StepLeft(int step) const;         // in the viewport
  void DrawCells(QPainter& painter, int firstRow, int lastRow) const;
  void DrawHeaders(QPainter& painter, int firstRow, int lastRow) const;

  std::shared_ptr<const TMicroGridModel> model_;
  int rowHeight_ = 18;
  int titleWidth_ = 0;
  int flagsWidth_ = 0;
  std::vector<int> stepLeft_; // each step's left edge past the row headers, then the right end
  int row_ = -1;
  int step_ = -1;
};
