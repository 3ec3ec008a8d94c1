#include "ui/bits/bitscolours.h"

#include "ui/bits/bitsview.h"
#include "ui/bits/palettedialog.h"
#include "ui/list/listworkbench.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

// The entries of "Esquema".
constexpr int kMirrored = 1; // BBGGGRRR
constexpr int kCustom = 2;   // "Personalizado..."
constexpr int kNarrowest = 6; // a swatch of the whole image, at the least
constexpr int kWidest = 24;
constexpr int kScrolled = 10; // a swatch when the whole image does not fit
const QColor kUnknown(140, 140, 140);
const QColor kFrame(150, 150, 150); // white stands out from the window
const QColor kCursor(220, 30, 30);

} // namespace

TColourStrip::TColourStrip(TBitsView& view, TListWorkbench& workbench, QWidget* parent)
    : QWidget(parent), view_(view), workbench_(workbench) {
  setObjectName(QStringLiteral("Faixa"));
  setAccessibleName(QStringLiteral("Faixa de cores"));
  setFixedHeight(fontMetrics().height() + 6);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TColourStrip::TSpan TColourStrip::Span() const {
  const std::int64_t size = view_.Image().Size();
  const int room = width() - 2;
  if (size <= 0 || room < kNarrowest) return {};
  if (size * kNarrowest <= room)
    return {0, size, static_cast<int>(std::min<std::int64_t>(kWidest, room / size))};
  // From the first row in view, as many as fit.
  const QRect seen(QPoint(view_.horizontalScrollBar()->value(), view_.verticalScrollBar()->value()),
                   view_.viewport()->size());
  std::int64_t first = -1;
  view_.Layout().ForEachRow(seen, [&](std::int64_t address) {
    if (first < 0 || address < first) first = address;
  });
  const std::int64_t count = std::min<std::int64_t>(size, room / kScrolled);
  return {std::clamp<std::int64_t>(first, 0, size - count), count, kScrolled};
}

QRect TColourStrip::SwatchRect(std::int64_t address) const {
  const TSpan span = Span();
  if (address < span.first || address >= span.first + span.count) return {};
  const int gap = span.width > kNarrowest ? 1 : 0;
  return {1 + static_cast<int>(address - span.first) * span.width, 1, span.width - gap,
          height() - 2};
}

std::int64_t TColourStrip::AddressAt(QPoint point) const {
  const TSpan span = Span();
  if (span.count == 0 || point.x() < 1 || point.y() < 0 || point.y() >= height()) return -1;
  const std::int64_t index = (point.x() - 1) / span.width;
  return index < span.count ? span.first + index : -1;
}

void TColourStrip::paintEvent(QPaintEvent* event) {
  workbench_.Guard([&] {
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().window());
    if (!view_.Colours()) return;
    const TSpan span = Span();
    for (std::int64_t address = span.first; address < span.first + span.count; ++address) {
      const QRect swatch = SwatchRect(address);
      if (!swatch.intersects(event->rect())) continue;
      if (const std::optional<TRgb> colour = view_.ColourAt(address)) {
        painter.fillRect(swatch, QColor(colour->red, colour->green, colour->blue));
      } else {
        painter.fillRect(swatch, QBrush(kUnknown, Qt::BDiagPattern));
      }
      if (swatch.width() >= 8) {
        painter.setPen(kFrame);
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
      }
    }
    const QRect cursor = SwatchRect(view_.Cursor().address);
    if (!cursor.isEmpty()) {
      painter.setPen(QPen(kCursor, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(cursor.adjusted(1, 1, -1, -1));
    }
  });
}

bool TColourStrip::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  workbench_.Guard([&] {
    auto* help = static_cast<QHelpEvent*>(event);
    const std::int64_t address = AddressAt(help->pos());
    if (address < 0) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), view_.SwatchTip(address), this, SwatchRect(address));
    }
  });
  return true;
}

TBitsColours::TBitsColours(TBitsView& view, TListWorkbench& workbench, QWidget* window)
    : QObject(window), view_(view), workbench_(workbench), Cores(new QCheckBox(window)),
      row_(new QWidget(window)), Esquema(new QComboBox(row_)),
      strip_(new TColourStrip(view, workbench, window)) {
  Cores->setObjectName(QStringLiteral("Cores"));
  Cores->setText(QStringLiteral("Cores"));
  Cores->setAccessibleName(QStringLiteral("Cores"));
  Cores->setToolTip(
      QStringLiteral("A cor que cada byte faz numa PROM de paleta, ao lado da linha\n"
                     "e numa faixa acima das linhas (Ctrl+K)"));
  Esquema->setObjectName(QStringLiteral("Esquema"));
  Esquema->setAccessibleName(QStringLiteral("Esquema de cores"));
  Esquema->addItems({QStringLiteral("RRRGGGBB (1k/470/220)"),
                     QStringLiteral("BBGGGRRR (1k/470/220)"),
                     QStringLiteral("Personalizado...")});
  Esquema->setToolTip(QStringLiteral("Que bits ligam que canhão, com que resistores"));
  auto* label = new QLabel(QStringLiteral("Esquema:"), row_);
  label->setBuddy(Esquema);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(label);
  row->addWidget(Esquema);
  row->addStretch();
  row_->hide();
  strip_->hide();

  auto* toggle = new QAction(window);
  toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
  toggle->setShortcutContext(Qt::WindowShortcut);
  window->addAction(toggle);
  connect(toggle, &QAction::triggered, Cores, &QCheckBox::toggle);
  connect(Cores, &QCheckBox::toggled, this, [this] { workbench_.Guard([this] { Apply(); }); });
  connect(Esquema, &QComboBox::activated, this,
          [this](int index) { workbench_.Guard([&] { Chosen(index); }); });

  // The strip follows the list, the cursor and the scrolling.
  const auto repaint = [this] { strip_->update(); };
  connect(&workbench_, &TListWorkbench::itemsChanged, strip_, repaint);
  connect(&view_, &TBitsView::cursorMoved, strip_, repaint);
  connect(view_.verticalScrollBar(), &QScrollBar::valueChanged, strip_, repaint);
  connect(view_.horizontalScrollBar(), &QScrollBar::valueChanged, strip_, repaint); // glyphs
}

void TBitsColours::Chosen(int index) {
  if (index == kCustom) {
    // The user's own layout once there is one, else the one in force to start from.
    TPaletteDialog dialog(custom_ ? *custom_ : Wiring(), Esquema->window());
    if (dialog.exec() != QDialog::Accepted) {
      Esquema->setCurrentIndex(chosen_);
      return;
    }
    custom_ = dialog.Wiring();
  }
  chosen_ = index;
  Apply();
}

void TBitsColours::Apply() {
  const bool on = Cores->isChecked();
  row_->setVisible(on);
  strip_->setVisible(on);
  if (!on) {
    view_.SetColours(std::nullopt);
    return;
  }
  view_.SetColours(TPalette(Wiring()));
  strip_->update();
}

TPaletteWiring TBitsColours::Wiring() const {
  if (chosen_ == kCustom && custom_) return *custom_;
  return chosen_ == kMirrored ? WiringBBGGGRRR() : WiringRRRGGGBB();
}
