/*
 * Draws a table of signals as waveforms in a scroll area, with a fixed header of step numbers
 * above and a fixed column of names at the left. Measure derives the row, column and name sizes
 * from the font and the signals, and the scroll ranges, hit tests and painting all build on them,
 * so it has to run again when either changes. Painting goes through a TSpan, which holds the area,
 * scroll offsets and colours; paintEvent fills it from the scroll bars and Picture from an image,
 * and both share Paint. The current step and the stale flag only change how the same data is
 * shown.
 */
#include "ui/logic/vectors/timingdiagram.h"

#include "core/bitmask.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

const QColor kMismatch(200, 0, 0);
const QColor kMismatchCell(255, 215, 215);
const QColor kCurrentStep(205, 225, 250);
const QColor kUnknown(150, 150, 150);
const QColor kRule(215, 215, 215);

constexpr int kPad = 6;
constexpr int kEdge = 4;  // between a row's edge and its waveform
constexpr int kCross = 3; // half the width of a bus's crossing

} // namespace

// The steps and rows a paint covers, and where the scrolled picture starts.
struct TTimingDiagram::TSpan {
  QRect area;
  int dx = 0; // pixels of steps scrolled past
  int dy = 0;
  // The defaults give an empty range, first 0 and last -1, so loops over steps or rows do nothing.
  std::int64_t firstStep = 0;
  std::int64_t lastStep = -1;
  int firstRow = 0;
  int lastRow = -1;
  QColor text;
  QColor base;
  QColor window;
  bool stale = false;

  // The product is taken in 64 bits and narrowed only after dx is subtracted, so a step far into a
  // long run still lands on a small viewport coordinate.
  [[nodiscard]] int StepX(std::int64_t step, int nameWidth, int columnWidth) const {
    return nameWidth + static_cast<int>(step * columnWidth - dx);
  }
};

TTimingDiagram::TTimingDiagram(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt need not erase the viewport before a paint, because Paint fills the whole area itself. Any
  // area left unfilled there would show old pixels.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  Measure();
}

// The current step is an index into the old data, so it is dropped. Measure comes after the move
// because it reads the new signals' names and widths.
void TTimingDiagram::SetData(TTimingData data) {
  data_ = std::move(data);
  current_ = -1;
  stale_ = false;
  Measure();
  viewport()->update();
}

void TTimingDiagram::Append(const TTimingCell* cells, int line) {
  QScrollBar* bar = horizontalScrollBar();
  // Read before the new step widens the range. The view follows the run only if it stood at the
  // end; a user who has scrolled back stays in place. With nothing to scroll, value and maximum
  // are both 0, which counts as the end.
  const bool atEnd = bar->value() >= bar->maximum();
  data_.Append(cells, line);
  UpdateScrollBars();
  if (atEnd) bar->setValue(bar->maximum());
  viewport()->update();
}

void TTimingDiagram::SetStale(bool stale) {
  if (stale_ == stale) return;
  stale_ = stale;
  viewport()->update();
}

// A step out of range clears the current one. The view scrolls only when the column is not wholly
// visible, and then puts it a third of the way in: with columns of 30 and 300 pixels of steps in
// view, step 20 starts at 600, so a bar at 0 moves to 500. No signal is emitted here;
// mousePressEvent does that.
void TTimingDiagram::SetCurrent(std::int64_t step) {
  current_ = step < 0 || step >= data_.Steps() ? -1 : step;
  if (current_ >= 0) {
    const int view = std::max(columnWidth_, viewport()->width() - nameWidth_);
    const std::int64_t left = current_ * columnWidth_;
    QScrollBar* bar = horizontalScrollBar();
    if (left < bar->value() || left + columnWidth_ > bar->value() + view)
      bar->setValue(static_cast<int>(std::max<std::int64_t>(0, left - view / 3)));
  }
  viewport()->update();
}

void TTimingDiagram::Measure() {
  const QFontMetrics metrics = fontMetrics();
  rowHeight_ = metrics.height() + 2 * kEdge + 2;
  const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
  int widest = 1;
  nameWidth_ = metrics.horizontalAdvance(QStringLiteral("passo")) + 2 * kPad;
  for (const TTimingSignal& signal : data_.Signals()) {
    // The same rounding up as in TimingHex: a 10-bit bus needs 3 digits.
    if (signal.bits > 1) widest = std::max(widest, (signal.bits + 3) / 4);
    nameWidth_ = std::max(nameWidth_, metrics.horizontalAdvance(signal.name) + 2 * kPad);
  }
  // Wide enough for the longest hex value between two crossings. With digits 8 pixels wide, single
  // lines get 24, an 8-bit bus 28 and a 32-bit bus 76.
  columnWidth_ = std::max(3 * digit, widest * digit + 2 * kCross + 6);
  // Step numbers far enough apart to be read: every 1, 2, 5, 10, 20, 50... steps.
  const int number =
      metrics.horizontalAdvance(QString::number(std::max<std::int64_t>(10, data_.Steps()))) + kPad;
  // The numbers are measured by the step count, taken as at least 10 so that two digits fit. With
  // columns of 24 pixels and a number needing 38, one column is too narrow and two give 48, so
  // every second step is labelled.
  labelEvery_ = 1;
  for (int factor : {2, 5, 10}) {
    if (labelEvery_ * columnWidth_ >= number) break;
    labelEvery_ = factor;
  }
  while (labelEvery_ * columnWidth_ < number) labelEvery_ *= 10;
  UpdateScrollBars();
}

void TTimingDiagram::UpdateScrollBars() {
  const QSize view = viewport()->size();
  const std::int64_t width = data_.Steps() * columnWidth_;
  const int steps = std::max(columnWidth_, view.width() - nameWidth_);
  // The maximum brings the last step's right edge to the viewport's right edge: 100 steps of 24
  // pixels with 400 in view scroll up to 2000. The clamp keeps the 64-bit width inside the int a
  // scroll bar takes, and gives 0 when everything fits.
  horizontalScrollBar()->setRange(
      0, static_cast<int>(std::clamp<std::int64_t>(width - steps, 0, INT32_MAX)));
  horizontalScrollBar()->setPageStep(steps);
  horizontalScrollBar()->setSingleStep(columnWidth_);
  // One row more than the signals, for the header.
  const int height = (data_.Rows() + 1) * rowHeight_;
  verticalScrollBar()->setRange(0, std::max(0, height - view.height()));
  verticalScrollBar()->setPageStep(std::max(rowHeight_, view.height() - rowHeight_));
  verticalScrollBar()->setSingleStep(rowHeight_);
}

// The step under a viewport point, or -1 over the names or past the last step. With names 100
// wide, columns of 24 and a scroll of 48, x 130 gives 78 / 24, step 3. The sum is made in 64 bits
// because the scroll value may be near the int limit.
std::int64_t TTimingDiagram::StepAt(QPoint point) const {
  if (point.x() < nameWidth_) return -1;
  const std::int64_t step =
      (std::int64_t{point.x()} - nameWidth_ + horizontalScrollBar()->value()) / columnWidth_;
  return step < data_.Steps() ? step : -1;
}

int TTimingDiagram::RowAt(QPoint point) const {
  // The header stays in place while rows scroll beneath it, so a point on it belongs to no row
  // even when one lies behind.
  if (point.y() < rowHeight_) return -1;
  const int row = (point.y() - rowHeight_ + verticalScrollBar()->value()) / rowHeight_;
  return row < data_.Rows() ? row : -1;
}

// The inverse of StepAt and RowAt, in viewport coordinates. A cell scrolled out of view gives a
// rectangle outside the viewport.
QRect TTimingDiagram::CellRect(int row, std::int64_t step) const {
  return {nameWidth_ + static_cast<int>(step * columnWidth_ - horizontalScrollBar()->value()),
          rowHeight_ + row * rowHeight_ - verticalScrollBar()->value(), columnWidth_, rowHeight_};
}

QString TTimingDiagram::TipAt(QPoint point) const {
  const std::int64_t step = StepAt(point);
  const int row = RowAt(point);
  if (step < 0 || row < 0) return {};
  return data_.Describe(row, step);
}

TTimingDiagram::TSpan TTimingDiagram::SpanOf(const QRect& area, int dx, int dy) const {
  TSpan span;
  span.area = area;
  span.dx = dx;
  span.dy = dy;
  span.text = palette().text().color();
  span.base = palette().base().color();
  span.window = palette().window().color();
  span.stale = stale_;
  if (span.stale) span.text = palette().color(QPalette::Disabled, QPalette::Text);
  // The part of the area over the names shows no steps, so counting starts at the names' right
  // edge.
  const std::int64_t left = std::int64_t{std::max(area.left(), nameWidth_)} - nameWidth_ + dx;
  const std::int64_t right = std::int64_t{area.right()} - nameWidth_ + dx;
  span.firstStep = std::max<std::int64_t>(0, left / columnWidth_);
  // Division rounds toward zero, so a small negative `right` would give step 0. The test keeps the
  // range empty for an area that ends left of the first step.
  span.lastStep = right < 0 ? -1 : std::min(data_.Steps() - 1, right / columnWidth_);
  span.firstRow = std::max(0, (area.top() - rowHeight_ + dy) / rowHeight_);
  span.lastRow = std::min(data_.Rows() - 1, (area.bottom() - rowHeight_ + dy) / rowHeight_);
  return span;
}

void TTimingDiagram::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  Paint(painter,
        SpanOf(event->rect(), horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

// The order of layers matters: the background, the current step's band, the cells, and last the
// header and names, which cover whatever reaches into their strips.
void TTimingDiagram::Paint(QPainter& painter, const TSpan& span) const {
  painter.fillRect(span.area, span.base);
  // A current step of -1 fails this test, since firstStep is at least 0.
  if (current_ >= span.firstStep && current_ <= span.lastStep) {
    painter.fillRect(QRect(span.StepX(current_, nameWidth_, columnWidth_), span.area.top(),
                           columnWidth_, span.area.height()),
                     kCurrentStep);
  }
  // Keeps cells that are partly scrolled away from drawing over the names and the header. It is
  // lifted again below because those two lie outside it.
  painter.setClipRect(QRect(nameWidth_, rowHeight_, span.area.right() + 1, span.area.bottom() + 1)
                          .intersected(span.area));
  for (int row = span.firstRow; row <= span.lastRow; ++row) {
    const int y = rowHeight_ + row * rowHeight_ - span.dy;
    painter.setPen(kRule);
    painter.drawLine(span.area.left(), y + rowHeight_ - 1, span.area.right(), y + rowHeight_ - 1);
    if (data_.Signals()[static_cast<std::size_t>(row)].bits == 1) {
      PaintLine(painter, span, row);
    } else {
      PaintBus(painter, span, row);
    }
  }
  painter.setClipping(false);
  PaintHeader(painter, span);
  PaintNames(painter, span);
}

// One line: high or low, a vertical edge where it changes, a grey band where
// it is unknown; a clock's pulses in the middle of their steps.
void TTimingDiagram::PaintLine(QPainter& painter, const TSpan& span, int row) const {
  const int top = rowHeight_ + row * rowHeight_ - span.dy;
  const int high = top + kEdge;
  const int low = top + rowHeight_ - kEdge - 1;
  const bool clock = data_.Signals()[static_cast<std::size_t>(row)].clock;
  const int third = columnWidth_ / 3;
  for (std::int64_t step = span.firstStep; step <= span.lastStep; ++step) {
    const TTimingCell& cell = data_.Cell(row, step);
    const int x = span.StepX(step, nameWidth_, columnWidth_);
    // Stale data loses its failure marks and is drawn in the disabled text colour.
    const bool failed = cell.mismatch && !span.stale;
    if (failed) painter.fillRect(QRect(x, top, columnWidth_, rowHeight_ - 1), kMismatchCell);
    const bool known = (cell.unknown & 1) == 0;
    const bool up = (cell.got & 1) != 0;
    if (!known) {
      painter.fillRect(QRect(x, high, columnWidth_, low - high),
                       QBrush(kUnknown, Qt::BDiagPattern));
      // An unknown level has neither line nor edge, but the failure background painted above
      // stays.
      continue;
    }
    painter.setPen(QPen(failed ? kMismatch : span.text, failed ? 2 : 1));
    // A pulse rises after the first third of the column and falls after the second: in a 24-pixel
    // column, at 8 and 16. It begins and ends low, so neighbouring steps join without an edge.
    if (clock && up) {
      const QPoint pulse[] = {{x, low},
                              {x + third, low},
                              {x + third, high},
                              {x + 2 * third, high},
                              {x + 2 * third, low},
                              {x + columnWidth_, low}};
      painter.drawPolyline(pulse, 6);
      continue;
    }
    const int y = up && !clock ? high : low;
    painter.drawLine(x, y, x + columnWidth_, y);
    if (step > 0 && !clock) {
      const TTimingCell& before = data_.Cell(row, step - 1);
      // The edge is drawn only between two known levels. The step before may lie left of the view,
      // and its cell is still read so that an edge at the border is not lost.
      if ((before.unknown & 1) == 0 && (before.got & 1) != (cell.got & 1))
        painter.drawLine(x, high, x, low);
    }
    // A cell can be marked as failed without saying which bits were compared; then there is no
    // expected level to draw.
    if (failed && (cell.compared & 1) != 0) { // where it should have been
      painter.setPen(QPen(kMismatch, 1, Qt::DashLine));
      const int expected = (cell.expected & 1) != 0 ? high : low;
      painter.drawLine(x, expected, x + columnWidth_, expected);
    }
  }
}

// A bus: two rails, crossed where the value changes, the value in hex at the
// start of each segment (or at the left edge for one begun out of view).
void TTimingDiagram::PaintBus(QPainter& painter, const TSpan& span, int row) const {
  const int top = rowHeight_ + row * rowHeight_ - span.dy;
  const int high = top + kEdge;
  const int low = top + rowHeight_ - kEdge - 1;
  const int bits = data_.Signals()[static_cast<std::size_t>(row)].bits;
  const std::uint32_t mask = static_cast<std::uint32_t>(prombin::LowBits(bits));
  // Unknown bits count as well as values, so a bus that turns from known to unknown starts a new
  // segment even when `got` stays the same.
  const auto same = [&](const TTimingCell& a, const TTimingCell& b) {
    return ((a.got ^ b.got) & mask) == 0 && ((a.unknown ^ b.unknown) & mask) == 0;
  };
  for (std::int64_t step = span.firstStep; step <= span.lastStep; ++step) {
    const TTimingCell& cell = data_.Cell(row, step);
    const int x = span.StepX(step, nameWidth_, columnWidth_);
    const bool failed = cell.mismatch && !span.stale;
    if (failed) painter.fillRect(QRect(x, top, columnWidth_, rowHeight_ - 1), kMismatchCell);
    const bool begins = step == 0 || !same(data_.Cell(row, step - 1), cell);
    if ((cell.unknown & mask) == mask)
      painter.fillRect(QRect(x, high, columnWidth_, low - high),
                       QBrush(kUnknown, Qt::BDiagPattern));
    painter.setPen(QPen(failed ? kMismatch : span.text, failed ? 2 : 1));
    // The rails start after the crossing's right half; its left half reaches kCross pixels into
    // the column before. Step 0 has nothing to cross from.
    const int from = begins && step > 0 ? x + kCross : x;
    painter.drawLine(from, high, x + columnWidth_, high);
    painter.drawLine(from, low, x + columnWidth_, low);
    if (begins && step > 0) {
      painter.drawLine(x - kCross, high, x + kCross, low);
      painter.drawLine(x - kCross, low, x + kCross, high);
    }
    // The value is written once per segment. With 12, 12, 12, 34 in view, step 0 writes 12 across
    // three columns, the next two write nothing and step 3 writes 34.
    if (!begins && step != span.firstStep) continue;
    std::int64_t end = step + 1; // the segment's end, as far as it is in view
    while (end <= span.lastStep && same(data_.Cell(row, end), cell)) ++end;
    const int right = span.StepX(end, nameWidth_, columnWidth_) - kCross;
    painter.drawText(QRect(from + 2, top, std::max(0, right - from - 2), rowHeight_),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     TimingHex(cell.got, cell.unknown & mask, bits));
  }
}

void TTimingDiagram::PaintHeader(QPainter& painter, const TSpan& span) const {
  const QRect header(span.area.left(), 0, span.area.width(), rowHeight_);
  if (!header.intersects(span.area)) return;
  painter.fillRect(header, span.window);
  painter.setPen(palette().windowText().color());
  painter.setClipRect(QRect(nameWidth_, 0, span.area.right() + 1, rowHeight_));
  // From a labelled step a little before the first in view, so a number cut at the edge shows.
  std::int64_t step = std::max<std::int64_t>(0, span.firstStep - labelEvery_);
  // Moves back to a step whose shown number, step + 1, is a multiple of labelEvery_. With every 5
  // and firstStep 12, step goes from 7 to 4, and the labels read 5, 10, 15. Near the start this
  // can give -1, which the loop passes over.
  step -= (step + 1) % labelEvery_;
  for (; step <= span.lastStep; step += labelEvery_) {
    if (step < 0) continue;
    const int x = span.StepX(step, nameWidth_, columnWidth_);
    painter.drawText(QRect(x + 2, 0, labelEvery_ * columnWidth_, rowHeight_),
                     Qt::AlignLeft | Qt::AlignVCenter, QString::number(step + 1));
  }
  painter.setClipping(false);
  painter.setPen(kRule);
  painter.drawLine(span.area.left(), rowHeight_ - 1, span.area.right(), rowHeight_ - 1);
}

void TTimingDiagram::PaintNames(QPainter& painter, const TSpan& span) const {
  if (span.area.left() >= nameWidth_) return;
  painter.fillRect(QRect(0, rowHeight_, nameWidth_, span.area.bottom() + 1), span.window);
  painter.setPen(palette().windowText().color());
  for (int row = span.firstRow; row <= span.lastRow; ++row) {
    const int y = rowHeight_ + row * rowHeight_ - span.dy;
    // Such a row lies wholly behind the header.
    if (y + rowHeight_ <= rowHeight_) continue;
    painter.drawText(QRect(kPad, y, nameWidth_ - 2 * kPad, rowHeight_),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     data_.Signals()[static_cast<std::size_t>(row)].name);
  }
  // The corner is painted after the names because a row partly scrolled under the header would
  // leave its name showing there.
  painter.fillRect(QRect(0, 0, nameWidth_, rowHeight_), span.window);
  painter.drawText(QRect(kPad, 0, nameWidth_ - 2 * kPad, rowHeight_),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("passo"));
  painter.setPen(kRule);
  painter.drawLine(nameWidth_ - 1, span.area.top(), nameWidth_ - 1, span.area.bottom());
}

// Draws the steps that fit in maxWidth, at least one, and reports which through first and count.
// If not all fit, it starts at the step at the view's left edge: with names 100 wide, columns of
// 24 and maxWidth 600, 20 fit, and a scroll of 1200 starts at step 50. Near the end of the run
// count may be smaller. All rows are drawn, whatever the vertical scroll.
QImage TTimingDiagram::Picture(int maxWidth, std::int64_t& first, std::int64_t& count) const {
  const std::int64_t fit = std::max<std::int64_t>(1, (maxWidth - nameWidth_) / columnWidth_);
  first = data_.Steps() <= fit ? 0 : horizontalScrollBar()->value() / columnWidth_;
  count = std::min(fit, data_.Steps() - first);
  const QSize size(nameWidth_ + static_cast<int>(count * columnWidth_),
                   (data_.Rows() + 1) * rowHeight_);
  QImage picture(size, QImage::Format_RGB32);
  QPainter painter(&picture);
  // A painter on an image does not take the widget's font, and the sizes were measured with that
  // font.
  painter.setFont(font());
  Paint(painter, SpanOf(QRect(QPoint(0, 0), size), static_cast<int>(first * columnWidth_), 0));
  return picture;
}

bool TTimingDiagram::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QString tip = TipAt(help->pos());
  if (tip.isEmpty()) {
    QToolTip::hideText();
  } else {
    const std::int64_t step = StepAt(help->pos());
    // The cell's rectangle makes Qt hide the tip once the mouse leaves that cell, so the next one
    // gets its own text.
    QToolTip::showText(help->globalPos(), tip, viewport(), CellRect(RowAt(help->pos()), step));
  }
  return true;
}

// Only the column counts, so a click on the header also picks a step. The current step is set
// before the signal, so a listener already finds it changed.
void TTimingDiagram::mousePressEvent(QMouseEvent* event) {
  const std::int64_t step = StepAt(event->position().toPoint());
  if (event->button() != Qt::LeftButton || step < 0) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  SetCurrent(step);
  Q_EMIT stepClicked(step);
}

// The scroll ranges and page steps depend on the viewport's size.
void TTimingDiagram::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TTimingDiagram::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // Row, column and name sizes all come from the font.
  if (event->type() == QEvent::FontChange) Measure();
}
