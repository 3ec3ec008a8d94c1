#include "ui/bits/bitsnames.h"

#include "ui/bits/bitsview.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

constexpr int kMaxHeight = 120;

} // namespace

TBitsNames::TBitsNames(TBitsView* view, QWidget* parent) : QWidget(parent), view_(view) {
  hide();
  // The columns move with the picture's horizontal scroll and its glyph settings.
  connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this,
          qOverload<>(&QWidget::update));
  connect(view, &TBitsView::cursorMoved, this, qOverload<>(&QWidget::update));
}

void TBitsNames::SetNames(const QStringList& names) {
  if (names == names_) return;
  names_ = names;
  setFixedHeight(sizeHint().height());
  setVisible(!names_.isEmpty());
  update();
}

QSize TBitsNames::sizeHint() const {
  int longest = 0;
  for (const QString& name : names_)
    longest = std::max(longest, fontMetrics().horizontalAdvance(name));
  return {0, std::min(kMaxHeight, longest + 8)};
}

void TBitsNames::paintEvent(QPaintEvent*) {
  const TBitsLayout& layout = view_->Layout();
  QPainter painter(this);
  painter.setPen(palette().windowText().color());
  const QPoint origin = mapFromGlobal(view_->viewport()->mapToGlobal(QPoint(0, 0))) -
                        QPoint(view_->horizontalScrollBar()->value(), 0);
  const int bits = std::min<int>(layout.Bits(), static_cast<int>(names_.size()));
  const std::int64_t perLine = std::min<std::int64_t>(layout.WordsPerLine(), layout.Words());
  const int ascent = fontMetrics().ascent();
  // The rows of a glyph share its columns: names once over each glyph of the first line.
  int lastLeft = -1;
  for (std::int64_t address = 0; address < perLine; ++address) {
    const int left = layout.BitRect(address, 0).left();
    if (left == lastLeft) continue;
    lastLeft = left;
    for (int bit = 0; bit < bits; ++bit) {
      const QRect square = layout.BitRect(address, bit);
      const int x = origin.x() + square.center().x() + ascent / 2 - 1;
      if (x < -ascent || x > width() + ascent) continue;
      painter.save();
      painter.translate(x, height() - 3);
      painter.rotate(-90);
      painter.drawText(0, 0, fontMetrics().elidedText(names_[bit], Qt::ElideRight, height() - 4));
      painter.restore();
    }
  }
}
