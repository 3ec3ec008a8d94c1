#pragma once

// A timing diagram: a row a signal, its name fixed on the left, a column a
// step, the step numbers fixed above; lines drawn as waveforms, buses as
// segments with their value in hex, clock pulses drawn. A step that expected
// something else of a signal is red, its tooltip saying what was expected
// and got. Painted from the data, the columns and rows in view only, so a
// run of 100,000 steps scrolls as one of ten. A current step is marked; a
// click chooses one.

#include "ui/logic/vectors/timingdata.h"

#include <QAbstractScrollArea>
#include <QImage>

#include <cstdint>

class QPainter;

class TTimingDiagram final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TTimingDiagram(QWidget* parent = nullptr);

  void SetData(TTimingData data);
  [[nodiscard]] const TTimingData& Data() const { return data_; }
  // One step more, its column brought into view when the last one was.
  void Append(const TTimingCell* cells, int line);
  // The steps before a change of what they were made from: drawn greyed.
  void SetStale(bool stale);
  [[nodiscard]] bool Stale() const { return stale_; }

  // The marked step, scrolled into view; -1: none.
  void SetCurrent(std::int64_t step);
  [[nodiscard]] std::int64_t Current() const { return current_; }

  // The step and row under a point of the viewport; -1 for none.
  [[nodiscard]] std::int64_t StepAt(QPoint point) const;
  [[nodiscard]] int RowAt(QPoint point) const;
  // A cell's rectangle in the viewport as painted now.
  [[nodiscard]] QRect CellRect(int row, std::int64_t step) const;
  // The tooltip of a point: what a cell expected and got; empty off the cells.
  [[nodiscard]] QString TipAt(QPoint point) const;

  // The whole diagram as a picture, or, past maxWidth pixels, the steps from
  // the first in view that fit; first and count tell which were drawn.
  [[nodiscard]] QImage Picture(int maxWidth, std::int64_t& first, std::int64_t& count) const;

  [[nodiscard]] int RowHeight() const { return rowHeight_; }
  [[nodiscard]] int ColumnWidth() const { return columnWidth_; }

Q_SIGNALS:
  // A click chose a step.
  void stepClicked(std::int64_t step);

protected:
  void paintEvent(QPaintEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  struct TSpan; // what one paint covers
  void Measure();
  void UpdateScrollBars();
  void Paint(QPainter& painter, const TSpan& span) const;
  void PaintLine(QPainter& painter, const TSpan& span, int row) const;
  void PaintBus(QPainter& painter, const TSpan& span, int row) const;
  void PaintHeader(QPainter& painter, const TSpan& span) const;
  void PaintNames(QPainter& painter, const TSpan& span) const;
  [[nodiscard]] TSpan SpanOf(const QRect& area, int dx, int dy) const;

  TTimingData data_;
  bool stale_ = false;
  std::int64_t current_ = -1;
  int rowHeight_ = 20;
  int columnWidth_ = 16;
  int nameWidth_ = 40;
  int labelEvery_ = 1; // steps between numbers in the header
};
