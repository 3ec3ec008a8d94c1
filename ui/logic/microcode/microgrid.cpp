/*
 * Paints a table of cells whose headers stay put while it scrolls, and moves a current cell by
 * mouse and keys. A new model or font goes through Measure, which turns the texts into pixel edges
 * in stepLeft_ and then sets the scroll bars; painting, hit tests and tooltips read those edges,
 * so Measure has to run before them. The vertical scroll bar counts rows, the horizontal one
 * pixels. A cell may cover several rows, and SpanTop leads from a row inside it to the row that
 * holds it. SetCurrent selects and scrolls; Activate, run after a click or on Enter, emits the
 * signal.
 */
#include "ui/logic/microcode/microgrid.h"

#include <QEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPad = 4;              // px between a cell's border and its text
constexpr int kMaxStepWidth = 260;   // px; a longer cell is cut short, its tooltip whole
const QColor kDiffers(255, 190, 190); // as the list marks what a read-back got wrong

// Used when no model is given, so that model_ is never null and the other methods read it without
// a check.
const std::shared_ptr<const TMicroGridModel>& EmptyModel() {
  static const auto empty = std::make_shared<const TMicroGridModel>();
  return empty;
}

} // namespace

TMicroGrid::TMicroGrid(QWidget* parent) : QAbstractScrollArea(parent), model_(EmptyModel()) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  // Needed even without a model: it gives stepLeft_ its first entry, which UpdateScrollBars reads
  // through back().
  Measure();
}

void TMicroGrid::SetModel(std::shared_ptr<const TMicroGridModel> model) {
  model_ = model ? std::move(model) : EmptyModel();
  const int rows = static_cast<int>(model_->rows.size());
  const int steps = static_cast<int>(model_->Steps());
  // The current cell survives a new model when it still fits. Both indices become -1 together, so
  // a check of row_ alone is enough elsewhere.
  if (row_ >= rows || step_ >= steps) row_ = step_ = -1;
  // The new model may span its rows differently; row_ must again be the row that draws the cell,
  // as keyPressEvent reads its span from there.
  if (row_ >= 0) row_ = SpanTop(row_, step_);
  Measure();
  viewport()->update();
}

void TMicroGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) Measure();
}

void TMicroGrid::Measure() {
  const QFontMetricsF metrics(font());
  // Whole pixels, one to spare: a text exactly as wide as its cell is elided.
  const auto width = [&](const QString& text) {
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1;
  };
  rowHeight_ = static_cast<int>(std::ceil(metrics.height())) + 4;
  titleWidth_ = 0;
  flagsWidth_ = 0;
  std::vector<int> widths;
  for (const QString& header : model_->steps) widths.push_back(width(header));
  for (const TMicroGridRow& row : model_->rows) {
    titleWidth_ = std::max(titleWidth_, width(row.title));
    if (!row.flags.isEmpty()) flagsWidth_ = std::max(flagsWidth_, width(row.flags));
    for (std::size_t s = 0; s < row.cells.size() && s < widths.size(); ++s)
      widths[s] = std::max(widths[s], width(row.cells[s].text));
  }
  titleWidth_ += 2 * kPad;
  // With no flags in any row the width stays 0, padding included, and the column vanishes.
  if (flagsWidth_ > 0) flagsWidth_ += 2 * kPad;
  stepLeft_.assign(1, 0);
  // Running sums of the capped widths: a text of 50.2 px measures 52 and makes a step 60 wide with
  // its padding, one of 400 px stops at 260, and the edges are then 0, 60, 320.
  for (const int width : widths) stepLeft_.push_back(stepLeft_.back() + std::min(width + 2 * kPad, kMaxStepWidth));
  UpdateScrollBars();
}

// Ranges depend on both the viewport's size and the measured model, hence the calls from
// resizeEvent and Measure. A viewport 200 px high with rows of 20 shows (200 - 20) / 20 = 9 rows,
// so 30 rows give a range of 0 to 21.
void TMicroGrid::UpdateScrollBars() {
  const int cellsWidth = std::max(0, viewport()->width() - titleWidth_ - flagsWidth_);
  const int cellsHeight = std::max(0, viewport()->height() - rowHeight_);
  const int rows = static_cast<int>(model_->rows.size());
  horizontalScrollBar()->setRange(0, std::max(0, stepLeft_.back() - cellsWidth));
  horizontalScrollBar()->setPageStep(cellsWidth);
  horizontalScrollBar()->setSingleStep(20);
  // Scrolled a row at a time.
  const int rowsShown = std::max(1, cellsHeight / rowHeight_);
  verticalScrollBar()->setRange(0, std::max(0, rows - rowsShown));
  verticalScrollBar()->setPageStep(rowsShown);
  verticalScrollBar()->setSingleStep(1);
}

void TMicroGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

// Also takes step == Steps(), the right end of the last column, because stepLeft_ has one entry
// more than there are steps; callers get a width from StepLeft(step + 1) - StepLeft(step).
int TMicroGrid::StepLeft(int step) const {
  return titleWidth_ + flagsWidth_ + stepLeft_[static_cast<std::size_t>(step)] -
         horizontalScrollBar()->value();
}

// Row and step must lie inside the model: nothing is checked here. A cell that is not covered
// returns its own row.
int TMicroGrid::SpanTop(int row, int step) const {
  while (row > 0 && model_->rows[static_cast<std::size_t>(row)].cells[static_cast<std::size_t>(step)].covered)
    --row;
  return row;
}

int TMicroGrid::RowAt(int y) const {
  if (y < rowHeight_) return -1;
  // With rows of 20 px and the bar at 5, y = 65 gives (65 - 20) / 20 + 5 = 7. This is the row
  // under the pointer, not yet the top of a spanning cell.
  const int row = (y - rowHeight_) / rowHeight_ + verticalScrollBar()->value();
  return row < static_cast<int>(model_->rows.size()) ? row : -1;
}

int TMicroGrid::StepAt(int x) const {
  if (x < titleWidth_ + flagsWidth_) return -1;
  // The first step whose right edge lies past x is the hit; steps scrolled out to the left end
  // before x and are passed over.
  for (int step = 0; step + 1 < static_cast<int>(stepLeft_.size()); ++step)
    if (x < StepLeft(step + 1)) return step;
  return -1;
}

QRect TMicroGrid::CellRect(int row, int step) const {
  if (row < 0 || step < 0 || row >= static_cast<int>(model_->rows.size()) ||
      step >= static_cast<int>(model_->Steps()))
    return {};
  const int top = SpanTop(row, step);
  const TMicroGridCell& cell = model_->rows[static_cast<std::size_t>(top)].cells[static_cast<std::size_t>(step)];
  // Negative or under the header when the cell starts above the view; DrawCells relies on its clip
  // for that part.
  const int y = rowHeight_ + (top - verticalScrollBar()->value()) * rowHeight_;
  return {StepLeft(step), y, StepLeft(step + 1) - StepLeft(step), rowHeight_ * static_cast<int>(cell.span)};
}

void TMicroGrid::SetCurrent(int row, int step) {
  const int rows = static_cast<int>(model_->rows.size());
  const int steps = static_cast<int>(model_->Steps());
  if (rows == 0 || steps == 0) return;
  // Out-of-range targets are clamped, so the arrow keys can ask for one step too far and simply
  // stay at the edge. The step is settled first because SpanTop needs a valid one.
  step_ = std::clamp(step, 0, steps - 1);
  row_ = SpanTop(std::clamp(row, 0, rows - 1), step_);
  // Into view.
  if (row_ < verticalScrollBar()->value()) verticalScrollBar()->setValue(row_);
  else if (row_ >= verticalScrollBar()->value() + verticalScrollBar()->pageStep())
    verticalScrollBar()->setValue(row_ - verticalScrollBar()->pageStep() + 1);
  // Edges without the row headers, the same scale as the horizontal scroll bar's value, so the two
  // compare directly.
  const int left = stepLeft_[static_cast<std::size_t>(step_)];
  const int right = stepLeft_[static_cast<std::size_t>(step_) + 1];
  const int shown = horizontalScrollBar()->pageStep();
  if (left < horizontalScrollBar()->value()) horizontalScrollBar()->setValue(left);
  else if (right > horizontalScrollBar()->value() + shown)
    horizontalScrollBar()->setValue(right - shown);
  viewport()->update();
}

void TMicroGrid::Activate() {
  if (row_ < 0 || step_ < 0) return;
  const TMicroGridCell& cell = model_->rows[static_cast<std::size_t>(row_)].cells[static_cast<std::size_t>(step_)];
  if (cell.line > 0) Q_EMIT cellActivated(static_cast<int>(cell.line), static_cast<int>(std::max(1u, cell.column)));
}

void TMicroGrid::mousePressEvent(QMouseEvent* event) {
  const int row = RowAt(event->position().toPoint().y());
  const int step = StepAt(event->position().toPoint().x());
  // Headers, the space past the cells and the other buttons leave the current cell as it was.
  if (event->button() != Qt::LeftButton || row < 0 || step < 0) {
    QAbstractScrollArea::mousePressEvent(event);
    return;
  }
  SetCurrent(row, step);
  Activate();
}

void TMicroGrid::keyPressEvent(QKeyEvent* event) {
  // The first row below the current cell: one at row 8 with a span of 4 gives 12, so Down leaves
  // it in one press. With no current cell row_ is -1 and must not index the rows; the arrows then
  // start from row 0.
  const int spanEnd = row_ < 0 ? 0 : row_ + static_cast<int>(model_->rows[static_cast<std::size_t>(row_)].cells[static_cast<std::size_t>(step_)].span);
  switch (event->key()) {
  case Qt::Key_Up: SetCurrent(row_ < 0 ? 0 : row_ - 1, std::max(step_, 0)); return;
  case Qt::Key_Down: SetCurrent(row_ < 0 ? 0 : spanEnd, std::max(step_, 0)); return;
  case Qt::Key_Left: SetCurrent(std::max(row_, 0), step_ - 1); return;
  case Qt::Key_Right: SetCurrent(std::max(row_, 0), step_ + 1); return;
  case Qt::Key_Return:
  case Qt::Key_Enter: Activate(); return;
  default: QAbstractScrollArea::keyPressEvent(event);
  }
}

bool TMicroGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos().y()), step = StepAt(help->pos().x());
    if (row < 0 || step < 0) {
      QToolTip::hideText();
      return true;
    }
    const TMicroGridCell& cell =
        model_->rows[static_cast<std::size_t>(SpanTop(row, step))].cells[static_cast<std::size_t>(step)];
    QString tip = cell.text;
    if (cell.differs) tip += QStringLiteral("\nA lista difere:\n") + cell.differences.join(QLatin1Char('\n'));
    // The cell's rectangle lets Qt hide the tip once the pointer leaves the cell.
    QToolTip::showText(help->globalPos(), tip, viewport(), CellRect(row, step));
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TMicroGrid::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  const int rows = static_cast<int>(model_->rows.size());
  const int first = verticalScrollBar()->value();
  // The extra row covers one cut off at the bottom edge; last is exclusive and never past the
  // model.
  const int last = std::min(rows, first + viewport()->height() / rowHeight_ + 1);
  // A spanning cell above the view still draws into it.
  int from = first;
  // Without this the rows below a span's top would stay blank once that top scrolls out, since
  // covered cells are not drawn. The test on first keeps SpanTop from indexing a model with steps
  // but no rows.
  for (std::size_t s = 0; s < model_->Steps() && first < rows; ++s) from = std::min(from, SpanTop(first, static_cast<int>(s)));
  DrawCells(painter, from, last);
  // Takes first, not from: a row above the view has its header at y = 0 or higher and would paint
  // over the corner.
  DrawHeaders(painter, first, last);
}

void TMicroGrid::DrawCells(QPainter& painter, int firstRow, int lastRow) const {
  const QPalette& colours = palette();
  const QColor grid = colours.color(QPalette::Mid);
  painter.save();
  // Keeps cells scrolled left or up from drawing over the headers.
  painter.setClipRect(QRect(titleWidth_ + flagsWidth_, rowHeight_, viewport()->width(), viewport()->height()));
  for (int row = firstRow; row < lastRow; ++row) {
    const TMicroGridRow& line = model_->rows[static_cast<std::size_t>(row)];
    for (int step = 0; step < static_cast<int>(line.cells.size()); ++step) {
      const TMicroGridCell& cell = line.cells[static_cast<std::size_t>(step)];
      if (cell.covered) continue;
      const QRect box = CellRect(row, step);
      if (box.right() < titleWidth_ + flagsWidth_ || box.left() > viewport()->width()) continue;
      if (cell.differs) painter.fillRect(box, kDiffers);
      painter.setPen(grid);
      // An outline drawn with this pen is one pixel larger than its rectangle, so it is reduced to
      // stay inside the cell.
      painter.drawRect(box.adjusted(0, 0, -1, -1));
      painter.setPen(colours.color(cell.unused ? QPalette::PlaceholderText : QPalette::Text));
      const QRect inside = box.adjusted(kPad, 0, -kPad, 0);
      painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter,
                       painter.fontMetrics().elidedText(cell.text, Qt::ElideRight, inside.width()));
    }
  }
  // Drawn after the cells so that no neighbour's border covers it, and inset because the pen is
  // two pixels wide.
  if (row_ >= 0 && hasFocus()) {
    painter.setPen(QPen(colours.color(QPalette::Highlight), 2));
    painter.drawRect(CellRect(row_, step_).adjusted(1, 1, -1, -1));
  }
  painter.restore();
}

void TMicroGrid::DrawHeaders(QPainter& painter, int firstRow, int lastRow) const {
  const QPalette& colours = palette();
  const QColor grid = colours.color(QPalette::Mid);
  const QColor header = colours.color(QPalette::Button);
  const QColor fetch = colours.color(QPalette::Midlight);
  // Step headers, scrolled with the cells.
  painter.save();
  // A step scrolled partly left must not run into the corner above the row headers.
  painter.setClipRect(QRect(titleWidth_ + flagsWidth_, 0, viewport()->width(), rowHeight_));
  for (int step = 0; step < static_cast<int>(model_->Steps()); ++step) {
    const QRect box(StepLeft(step), 0, StepLeft(step + 1) - StepLeft(step), rowHeight_);
    painter.fillRect(box, static_cast<std::size_t>(step) < model_->fetchSteps ? fetch : header);
    painter.setPen(grid);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.drawText(box, Qt::AlignCenter, model_->steps[step]);
  }
  painter.restore();
  // Row headers, fixed at the left.
  painter.fillRect(QRect(0, 0, titleWidth_ + flagsWidth_, rowHeight_), header);
  for (int row = firstRow; row < lastRow; ++row) {
    const TMicroGridRow& line = model_->rows[static_cast<std::size_t>(row)];
    const int y = rowHeight_ + (row - verticalScrollBar()->value()) * rowHeight_;
    const QRect title(0, y, titleWidth_, rowHeight_), flags(titleWidth_, y, flagsWidth_, rowHeight_);
    painter.fillRect(title.united(flags), header);
    painter.setPen(grid);
    // A titled row opens a group and gets a line across both columns; an untitled sub-row gets one
    // under the flags alone, so the group reads as one block.
    if (!line.title.isEmpty()) painter.drawLine(0, y, titleWidth_ + flagsWidth_, y);
    else painter.drawLine(titleWidth_, y, titleWidth_ + flagsWidth_, y);
    painter.setPen(colours.color(QPalette::ButtonText));
    painter.drawText(title.adjusted(kPad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.title);
    if (flagsWidth_ > 0)
      painter.drawText(flags.adjusted(kPad, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, line.flags);
  }
}
