#pragma once

// The GAL tab's fuse map (ui/logic/gal/fusegridmodel.h), painted from its
// model, only the rows in view: a square per fuse, dark where the fuse is 1
// (open: its column is no part of the term), the pin of each column above,
// each output's block named at its first row; a row whose product term is
// switched off, or that can never be true, drawn faint. The headers stay
// while the cells scroll; a cell's tooltip names its fuse, row and column.

#include "ui/logic/gal/fusegridmodel.h"

#include <QAbstractScrollArea>

#include <memory>

class QPainter;

class TFuseGrid final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TFuseGrid(QWidget* parent = nullptr);

  void SetModel(std::shared_ptr<const TFuseGridModel> model);
  [[nodiscard]] const TFuseGridModel& Model() const { return *model_; }
  [[nodiscard]] std::shared_ptr<const TFuseGridModel> SharedModel() const { return model_; }

  // Where the cell is painted in the viewport now; empty when out of range.
  [[nodiscard]] QRect CellRect(int row, int column) const;
  // The text of the cell's tooltip.
  [[nodiscard]] QString CellText(int row, int column) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void Measure();
  void UpdateScrollBars();
  [[nodiscard]] int RowAt(int y) const;    // -1 in the header or past the rows
  [[nodiscard]] int ColumnAt(int x) const; // -1 in the row headers or past the columns
  [[nodiscard]] int CellsLeft() const { return blockWidth_ + rowWidth_; }
  void DrawCells(QPainter& painter, int firstRow, int lastRow) const;
  void DrawHeaders(QPainter& painter, int firstRow, int lastRow) const;

  std::shared_ptr<const TFuseGridModel> model_;
  int cell_ = 12;       // px, a square
  int headerHeight_ = 18;
  int blockWidth_ = 0;
  int rowWidth_ = 0;
};
