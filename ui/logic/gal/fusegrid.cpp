#include "ui/logic/gal/fusegrid.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kPad = 4;
const QColor kOpen(48, 48, 48);       // a fuse of 1
const QColor kLinked(250, 250, 250);  // a fuse of 0: its literal is in the term
const QColor kFaintOpen(150, 150, 150);
const QColor kFaintLinked(225, 225, 225);
const QColor kEnableRow(210, 225, 250); // the header of an output-enable row

const std::shared_ptr<const TFuseGridModel>& EmptyModel() {
  static const auto empty = std::make_shared<const TFuseGridModel>();
  return empty;
}

QString RowLabel(const TFuseGridRow& row) {
  return row.enable ? QStringLiteral("%1 OE").arg(row.arrayRow) : QString::number(row.arrayRow);
}

} // namespace

TFuseGrid::TFuseGrid(QWidget* parent) : QAbstractScrollArea(parent), model_(EmptyModel()) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  Measure();
}

void TFuseGrid::SetModel(std::shared_ptr<const TFuseGridModel> model) {
  model_ = model ? std::move(model) : EmptyModel();
  Measure();
  viewport()->update();
}

void TFuseGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) Measure();
}

void TFuseGrid::Measure() {
  const QFontMetricsF metrics(font());
  const auto width = [&](const QString& text) {
    return static_cast<int>(std::ceil(metrics.horizontalAdvance(text))) + 1;
  };
  cell_ = std::max(10, static_cast<int>(std::ceil(metrics.height())));
  headerHeight_ = static_cast<int>(std::ceil(metrics.height())) + 4;
  blockWidth_ = 0;
  rowWidth_ = width(QStringLiteral("131 OE"));
  for (const TFuseGridRow& row : model_->rows)
    if (!row.block.isEmpty()) blockWidth_ = std::max(blockWidth_, width(row.block));
  blockWidth_ += 2 * kPad;
  rowWidth_ += 2 * kPad;
  UpdateScrollBars();
}

void TFuseGrid::UpdateScrollBars() {
  const int cellsWidth = std::max(0, viewport()->width() - CellsLeft());
  const int cellsHeight = std::max(0, viewport()->height() - headerHeight_);
  horizontalScrollBar()->setRange(0, std::max(0, model_->columns * cell_ - cellsWidth));
  horizontalScrollBar()->setPageStep(cellsWidth);
  horizontalScrollBar()->setSingleStep(cell_);
  const int rows = static_cast<int>(model_->rows.size());
  const int rowsShown = std::max(1, cellsHeight / cell_);
  verticalScrollBar()->setRange(0, std::max(0, rows - rowsShown));
  verticalScrollBar()->setPageStep(rowsShown);
  verticalScrollBar()->setSingleStep(1);
}

void TFuseGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

int TFuseGrid::RowAt(int y) const {
  if (y < headerHeight_) return -1;
  const int row = (y - headerHeight_) / cell_ + verticalScrollBar()->value();
  return row < static_cast<int>(model_->rows.size()) ? row : -1;
}

int TFuseGrid::ColumnAt(int x) const {
  if (x < CellsLeft()) return -1;
  const int column = (x - CellsLeft() + horizontalScrollBar()->value()) / cell_;
  return column < model_->columns ? column : -1;
}

QRect TFuseGrid::CellRect(int row, int column) const {
  if (row < 0 || column < 0 || row >= static_cast<int>(model_->rows.size()) ||
      column >= model_->columns)
    return {};
  return {CellsLeft() + column * cell_ - horizontalScrollBar()->value(),
          headerHeight_ + (row - verticalScrollBar()->value()) * cell_, cell_, cell_};
}

QString TFuseGrid::CellText(int row, int column) const {
  if (row < 0 || column < 0 || row >= static_cast<int>(model_->rows.size()) ||
      column >= model_->columns)
    return {};
  const auto r = static_cast<std::size_t>(row);
  const TFuseGridColumn& info = model_->columnInfo[static_cast<std::size_t>(column)];
  QString signal = info.pin == 0 ? QStringLiteral("nenhum pino")
                                 : QStringLiteral("%1pino %2").arg(info.complement ? QStringLiteral("/") : QString()).arg(info.pin);
  if (!info.name.isEmpty()) signal += QStringLiteral(" (%1%2)").arg(info.complement ? QStringLiteral("/") : QString(), info.name);
  const bool set = model_->Set(r, column);
  QString text = QStringLiteral("Fusível %1 = %2 (%3)\nLinha %4, coluna %5: %6")
                     .arg(model_->FuseNumber(r, column))
                     .arg(set ? 1 : 0)
                     .arg(set ? QStringLiteral("aberto: fora do termo") : QStringLiteral("ligado: no termo"))
                     .arg(model_->rows[r].arrayRow)
                     .arg(column)
                     .arg(signal);
  if (model_->rows[r].disabled) text += QStringLiteral("\nTermo desligado (fusível PT)");
  else if (model_->rows[r].never) text += QStringLiteral("\nTermo que nunca vale (um sinal e seu complemento ligados)");
  return text;
}

bool TFuseGrid::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    const auto* help = static_cast<QHelpEvent*>(event);
    const QString text = CellText(RowAt(help->pos().y()), ColumnAt(help->pos().x()));
    if (text.isEmpty()) {
      QToolTip::hideText();
    } else {
      QToolTip::showText(help->globalPos(), text, viewport());
    }
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

void TFuseGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const int rows = static_cast<int>(model_->rows.size());
  if (rows == 0) return;
  const int first = verticalScrollBar()->value();
  const int last = std::min(rows - 1, first + (event->rect().bottom() - headerHeight_) / cell_ + 1);
  DrawCells(painter, first, last);
  DrawHeaders(painter, first, last);
}

void TFuseGrid::DrawCells(QPainter& painter, int firstRow, int lastRow) const {
  painter.save();
  painter.setClipRect(QRect(CellsLeft(), headerHeight_, viewport()->width(), viewport()->height()));
  const QColor grid = palette().color(QPalette::Mid);
  for (int row = firstRow; row <= lastRow; ++row) {
    const TFuseGridRow& info = model_->rows[static_cast<std::size_t>(row)];
    for (int column = 0; column < model_->columns; ++column) {
      const QRect cell = CellRect(row, column);
      const bool set = model_->Set(static_cast<std::size_t>(row), column);
      const bool faint = info.disabled || info.never;
      painter.fillRect(cell, faint ? (set ? kFaintOpen : kFaintLinked) : (set ? kOpen : kLinked));
      painter.setPen(grid);
      painter.drawRect(cell.adjusted(0, 0, -1, -1));
    }
    // A block's first row: a line across, the blocks apart.
    if (!info.block.isEmpty() && row > 0) {
      const QRect cell = CellRect(row, 0);
      painter.setPen(QPen(palette().color(QPalette::Text), 2));
      painter.drawLine(cell.left(), cell.top(), cell.left() + model_->columns * cell_, cell.top());
    }
  }
  painter.restore();
}

void TFuseGrid::DrawHeaders(QPainter& painter, int firstRow, int lastRow) const {
  const QColor header = palette().color(QPalette::Button);
  const QColor text = palette().color(QPalette::ButtonText);
  // Row headers: the block's title on its first row, each row's number.
  painter.save();
  painter.setClipRect(QRect(0, headerHeight_, CellsLeft(), viewport()->height()));
  painter.fillRect(QRect(0, headerHeight_, CellsLeft(), viewport()->height()), header);
  for (int row = firstRow; row <= lastRow; ++row) {
    const TFuseGridRow& info = model_->rows[static_cast<std::size_t>(row)];
    const int top = headerHeight_ + (row - firstRow) * cell_;
    const QRect blockBox(kPad, top, blockWidth_ - 2 * kPad, cell_);
    const QRect rowBox(blockWidth_, top, rowWidth_, cell_);
    if (info.enable) painter.fillRect(rowBox, kEnableRow);
    painter.setPen(info.disabled || info.never ? palette().color(QPalette::Disabled, QPalette::ButtonText) : text);
    if (!info.block.isEmpty()) {
      painter.drawText(blockBox.adjusted(0, -2, 0, 2), Qt::AlignLeft | Qt::AlignVCenter, info.block);
      if (row > 0) {
        painter.setPen(QPen(text, 2));
        painter.drawLine(0, top, CellsLeft(), top);
        painter.setPen(text);
      }
    }
    painter.drawText(rowBox.adjusted(kPad, -2, -kPad, 2), Qt::AlignRight | Qt::AlignVCenter,
                     RowLabel(info));
  }
  painter.restore();
  // Column headers: a pin's number over its signal and complement.
  painter.save();
  painter.fillRect(QRect(0, 0, viewport()->width(), headerHeight_), header);
  painter.setClipRect(QRect(CellsLeft(), 0, viewport()->width(), headerHeight_));
  painter.setPen(text);
  for (int column = 0; column < model_->columns; ++column) {
    const TFuseGridColumn& info = model_->columnInfo[static_cast<std::size_t>(column)];
    if (info.pin == 0 || info.complement) continue;
    const QRect cell = CellRect(firstRow, column);
    painter.drawText(QRect(cell.left(), 0, 2 * cell_, headerHeight_), Qt::AlignCenter,
                     QString::number(info.pin));
    painter.drawLine(cell.left(), headerHeight_ - 4, cell.left(), headerHeight_);
  }
  painter.restore();
}
