/*
 * Draws an image's bits as a grid, one row per address, painted straight from data_. SetData and
 * SetFilter change what is shown: Filter turns the filter into rows_, a list of addresses, Measure
 * works out the column edges and the digit pixmaps, and UpdateScrollBars sets its ranges from
 * both. Painting and Cell then go from a row to its address through AddressAt, and from a column
 * to its bit through LineOf and BitOf. Scroll offsets are in pixels, and the header takes one
 * row's height above the rows.
 */
#include "ui/logic/truth/truthtable.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <bit>

namespace {

const QColor kAsserted(190, 235, 190);
const QColor kOddRow(0, 0, 0, 10);
const QColor kRule(170, 170, 170);
const QColor kUnknown(140, 140, 140);

constexpr int kPad = 5;
constexpr int kGroupGap = 8; // between the address, the address lines and the data bits

const QString kAddressHeader = QStringLiteral("End.");

} // namespace

TTruthTable::TTruthTable(QWidget* parent) : QAbstractScrollArea(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Qt no longer erases the viewport before a paint, so paintEvent has to fill its whole area
  // itself.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  // Fills left_ before any resize arrives: UpdateScrollBars reads left_.back(), which needs at
  // least one entry.
  Measure();
}

void TTruthTable::SetData(TTruthData data) {
  data_ = std::move(data);
  // Filter comes before Measure, which ends in UpdateScrollBars and so needs the new RowCount. The
  // old rows_ could also hold addresses past the end of a shorter image.
  Filter();
  Measure();
  viewport()->update();
}

void TTruthTable::SetFilter(std::optional<prombin::logic::TFilter> filter) {
  filter_ = std::move(filter);
  Filter();
  // The column edges depend on the data and the font but not on the filter, so only the scroll
  // ranges are redone, not the whole of Measure.
  UpdateScrollBars();
  viewport()->update();
}

void TTruthTable::Filter() {
  rows_.clear();
  // RowCount and AddressAt test filter_, not rows_, so a filter that matches nothing shows no
  // rows, while no filter shows them all.
  if (!filter_) return;
  const std::vector<std::uint64_t> bits = filter_->Rows(data_.bytes);
  std::size_t count = 0;
  for (std::uint64_t word : bits) count += static_cast<std::size_t>(std::popcount(word));
  rows_.reserve(count);
  for (std::size_t w = 0; w < bits.size(); ++w) {
    // Visits the set bits from the lowest up, each turn clearing the one just read, so rows_ comes
    // out in ascending address order. Bit 3 of word 1 is address 1 * 64 + 3 = 67.
    for (std::uint64_t word = bits[w]; word != 0; word &= word - 1) {
      const std::size_t address = w * 64 + static_cast<std::size_t>(std::countr_zero(word));
      // Bits past the image's end in the last word are dropped, as they would index outside
      // data_.bytes.
      if (address < data_.bytes.size()) rows_.push_back(static_cast<std::uint32_t>(address));
    }
  }
}

std::int64_t TTruthTable::RowCount() const {
  return filter_ ? static_cast<std::int64_t>(rows_.size())
                 : static_cast<std::int64_t>(data_.bytes.size());
}

// Does not check row: with a filter it indexes rows_ directly, so callers keep it within 0 to
// RowCount() - 1.
std::int64_t TTruthTable::AddressAt(std::int64_t row) const {
  return filter_ ? rows_[static_cast<std::size_t>(row)] : row;
}

int TTruthTable::LineOf(int column) const { return data_.addressLines - column; }

int TTruthTable::BitOf(int column) const {
  // With 5 address lines and 8 data bits, column 6 gives 7 - 0 = bit 7 and column 13 gives 7 - 7 =
  // bit 0.
  return data_.dataBits - 1 - (column - 1 - data_.addressLines);
}

QStringList TTruthTable::Headers() const {
  QStringList headers{kAddressHeader};
  for (int column = 1; column < Columns(); ++column) {
    if (column <= data_.addressLines) {
      const int line = LineOf(column);
      // A list of names shorter than the lines is allowed: the lines beyond it fall back to A and
      // their number, as the data bits do to D.
      headers << (line < data_.addressNames.size() ? data_.addressNames[line]
                                                   : QStringLiteral("A%1").arg(line));
    } else {
      const int bit = BitOf(column);
      headers << (bit < data_.dataNames.size() ? data_.dataNames[bit]
                                               : QStringLiteral("D%1").arg(bit));
    }
  }
  return headers;
}

QString TTruthTable::Cell(std::int64_t row, int column) const {
  // Anything outside the grid gives an empty string, which Asserted relies on for a bad row: empty
  // equals neither "0" nor "1".
  if (row < 0 || row >= RowCount() || column < 0 || column >= Columns()) return {};
  const std::int64_t address = AddressAt(row);
  if (column == 0)
    return QString::number(address, 16).toUpper().rightJustified(addressDigits_, QLatin1Char('0'));
  if (column <= data_.addressLines)
    return (address >> LineOf(column) & 1) != 0 ? QStringLiteral("1") : QStringLiteral("0");
  const auto index = static_cast<std::size_t>(address);
  // unknown is either empty or holds an entry for each byte, so it is tested for empty before it
  // is indexed.
  if (!data_.unknown.empty() && data_.unknown[index]) return QStringLiteral("?");
  return (data_.bytes[index] >> BitOf(column) & 1) != 0 ? QStringLiteral("1") : QStringLiteral("0");
}

bool TTruthTable::Asserted(std::int64_t row, int column) const {
  if (column <= data_.addressLines || column >= Columns()) return false;
  const QString cell = Cell(row, column);
  const int bit = BitOf(column);
  const bool low = static_cast<std::size_t>(bit) < data_.activeLow.size() &&
                   data_.activeLow[static_cast<std::size_t>(bit)];
  // An unknown cell is "?", so it never counts as asserted, whichever polarity the output has.
  return cell == (low ? QLatin1String("0") : QLatin1String("1"));
}

void TTruthTable::Measure() {
  const QFontMetrics metrics = fontMetrics();
  rowHeight_ = metrics.height() + 4;
  // Four lines to a hex digit, rounded up: 5 lines give (5 + 3) / 4 = 2 digits. With no lines one
  // digit is still kept.
  addressDigits_ = std::max(1, (data_.addressLines + 3) / 4);
  const int digit = metrics.horizontalAdvance(QLatin1Char('0'));
  const QStringList headers = Headers();
  // One entry more than the columns, so the width of the last column can also be taken as left_[c
  // + 1] - left_[c].
  left_.assign(static_cast<std::size_t>(Columns()) + 1, 0);
  int x = 0;
  for (int column = 0; column < Columns(); ++column) {
    // The gap goes before the column that opens a group, so it counts in the distance from the
    // preceding column's left edge; ColumnWidth takes it off again.
    if (column == 1 || column == data_.addressLines + 1) x += kGroupGap;
    left_[static_cast<std::size_t>(column)] = x;
    const int content = column == 0 ? digit * addressDigits_ : digit;
    x += std::max(content, metrics.horizontalAdvance(headers[column])) + 2 * kPad;
  }
  left_.back() = x;
  // "0" and "1" drawn once, blitted into every cell.
  const qreal ratio = devicePixelRatioF();
  for (int value = 0; value < 2; ++value) {
    // Allocated in device pixels and then marked with the ratio, so the digits stay sharp on a
    // scaled screen while the drawing below uses logical sizes.
    QPixmap glyph(QSize(digit, rowHeight_) * ratio);
    glyph.setDevicePixelRatio(ratio);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setFont(font());
    painter.setPen(palette().text().color());
    painter.drawText(QRect(0, 0, digit, rowHeight_), Qt::AlignCenter,
                     value != 0 ? QStringLiteral("1") : QStringLiteral("0"));
    digits_[value] = glyph;
  }
  UpdateScrollBars();
}

void TTruthTable::UpdateScrollBars() {
  const QSize view = viewport()->size();
  // The extra row is the header. With rows 20 high, 32 rows and a view of 300, the range is 660 -
  // 300 = 360, and at 360 the last row ends exactly at the view's bottom.
  const std::int64_t height = RowCount() * rowHeight_ + rowHeight_;
  verticalScrollBar()->setRange(
      0, static_cast<int>(std::clamp<std::int64_t>(height - view.height(), 0, INT32_MAX)));
  // A page leaves out the header's height, so paging down does not skip rows hidden behind it.
  verticalScrollBar()->setPageStep(std::max(rowHeight_, view.height() - rowHeight_));
  verticalScrollBar()->setSingleStep(rowHeight_);
  horizontalScrollBar()->setRange(0, std::max(0, left_.back() - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setSingleStep(rowHeight_);
}

// Takes a valid column without checking it, since left_[c + 1] is read. The row may be scrolled
// out of view, and the rectangle then lies outside the viewport.
QRect TTruthTable::CellRect(std::int64_t row, int column) const {
  const auto c = static_cast<std::size_t>(column);
  return {left_[c] - horizontalScrollBar()->value(),
          static_cast<int>(rowHeight_ + row * rowHeight_ - verticalScrollBar()->value()),
          left_[c + 1] - left_[c] - (column == 0 || column == data_.addressLines ? kGroupGap : 0),
          rowHeight_};
}

// The columns in view and the scroll offsets, for one paint.
struct TTruthTable::TPaintSpan {
  QRect area;
  int dx = 0;
  int dy = 0;
  int firstColumn = 0;
  int lastColumn = 0;
  int digit = 0; // a digit's width
};

int TTruthTable::ColumnLeft(int column, int dx) const {
  return left_[static_cast<std::size_t>(column)] - dx;
}

int TTruthTable::ColumnWidth(int column) const {
  const auto c = static_cast<std::size_t>(column);
  int width = left_[c + 1] - left_[c];
  if (column + 1 < Columns() && (column == 0 || column == data_.addressLines)) width -= kGroupGap;
  return width;
}

void TTruthTable::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  TPaintSpan span;
  span.area = event->rect();
  painter.fillRect(span.area, palette().base());
  span.dx = horizontalScrollBar()->value();
  span.dy = verticalScrollBar()->value();
  span.digit = digits_[0].width() / std::max<qreal>(1, digits_[0].devicePixelRatio());
  const int columns = Columns();
  while (span.firstColumn < columns &&
         ColumnLeft(span.firstColumn + 1, span.dx) <= span.area.left())
    ++span.firstColumn;
  span.lastColumn = span.firstColumn;
  while (span.lastColumn + 1 < columns &&
         ColumnLeft(span.lastColumn + 1, span.dx) <= span.area.right())
    ++span.lastColumn;

  // Offsets within the rows, with the header's height taken off. With rows 20 high, dy 50 and
  // area.top() 0, top is 30 and the first row is 1, drawn at y = 20 + 20 - 50 = -10, partly behind
  // the header.
  const std::int64_t top = std::int64_t{span.area.top()} + span.dy - rowHeight_;
  const std::int64_t bottom = std::int64_t{span.area.bottom()} + span.dy - rowHeight_;
  const std::int64_t first = std::max<std::int64_t>(0, top / rowHeight_);
  const std::int64_t last = std::min<std::int64_t>(RowCount() - 1, bottom / rowHeight_);
  for (std::int64_t row = first; row <= last; ++row) PaintRow(painter, span, row);
  // Painted after the rows so that it covers the part of a row scrolled up behind it.
  PaintHeader(painter, span);
}

void TTruthTable::PaintRow(QPainter& painter, const TPaintSpan& span, std::int64_t row) const {
  const int y = static_cast<int>(rowHeight_ + row * rowHeight_ - span.dy);
  const std::int64_t address = AddressAt(row);
  // Shaded by the address, not by the position in the view, so a row keeps its shade when a filter
  // removes its neighbours.
  if (address % 2 != 0)
    painter.fillRect(QRect(span.area.left(), y, span.area.width(), rowHeight_), kOddRow);
  const auto index = static_cast<std::size_t>(address);
  const bool known = data_.unknown.empty() || !data_.unknown[index];
  const std::uint8_t byte = data_.bytes[index];
  for (int column = span.firstColumn; column <= span.lastColumn; ++column) {
    const int x = ColumnLeft(column, span.dx);
    const int width = ColumnWidth(column);
    if (column == 0) {
      painter.setPen(palette().text().color());
      painter.drawText(
          QRect(x, y, width, rowHeight_), Qt::AlignCenter,
          QString::number(address, 16).toUpper().rightJustified(addressDigits_, QLatin1Char('0')));
      continue;
    }
    int value = 0;
    if (column <= data_.addressLines) {
      value = static_cast<int>(address >> LineOf(column) & 1);
    } else {
      const int bit = BitOf(column);
      if (!known) {
        painter.setPen(kUnknown);
        painter.drawText(QRect(x, y, width, rowHeight_), Qt::AlignCenter, QStringLiteral("?"));
        continue;
      }
      value = byte >> bit & 1;
      const bool low = static_cast<std::size_t>(bit) < data_.activeLow.size() &&
                       data_.activeLow[static_cast<std::size_t>(bit)];
      // Tinted before the digit is drawn, as the pixmap has a transparent background. An
      // active-low bit is tinted at 0: 0 != 1.
      if (value != (low ? 1 : 0)) painter.fillRect(QRect(x, y, width, rowHeight_), kAsserted);
    }
    painter.drawPixmap(x + (width - span.digit) / 2, y, digits_[value]);
  }
}

// The header over the rows, and rules between the groups of columns.
void TTruthTable::PaintHeader(QPainter& painter, const TPaintSpan& span) const {
  const QRect& area = span.area;
  const QRect header(area.left(), 0, area.width(), rowHeight_);
  if (header.intersects(area)) {
    painter.fillRect(header, palette().window());
    painter.setPen(palette().windowText().color());
    const QStringList headers = Headers();
    for (int column = span.firstColumn; column <= span.lastColumn; ++column) {
      painter.drawText(QRect(ColumnLeft(column, span.dx), 0, ColumnWidth(column), rowHeight_),
                       Qt::AlignCenter, headers[column]);
    }
  }
  painter.setPen(kRule);
  painter.drawLine(area.left(), rowHeight_ - 1, area.right(), rowHeight_ - 1);
  // Each rule runs down the middle of the gap before its group. With no data bits the second
  // column does not exist and is passed over.
  for (int column : {1, data_.addressLines + 1}) {
    if (column >= Columns()) continue;
    const int x = ColumnLeft(column, span.dx) - kGroupGap / 2;
    painter.drawLine(x, area.top(), x, area.bottom());
  }
}

void TTruthTable::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TTruthTable::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // The digit pixmaps have the font and the text colour drawn into them, so a palette change needs
  // new ones as much as a font change does.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) Measure();
}
