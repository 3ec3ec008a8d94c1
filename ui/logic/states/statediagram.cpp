/*
 * Paints a laid-out state diagram in a scrolled, zoomed viewport. The model keeps its own units: a
 * viewport position is the model point times zoom_, less the scroll bars' values, and ToModel
 * reverses this for tooltips and zooming. paintEvent sets the same transform and calls Draw, which
 * Picture also uses at the model's own size. After a change of model, zoom or viewport size,
 * UpdateScrollBars brings the scroll ranges back in line.
 */
#include "ui/logic/states/statediagram.h"

#include <QEvent>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMinZoom = 0.25;
constexpr double kMaxZoom = 4.0;
// From 1.0, six steps up give about 3.81; the seventh, 4.77, is cut to kMaxZoom.
constexpr double kZoomStep = 1.25;
constexpr double kRadius = 5;   // a state's corners
// The layout sizes the boxes with these same two constants; other values here would put the text
// out of step with its box.
constexpr double kPad = kDiagramPad;
constexpr double kSeparator = kDiagramSeparator;

// Stands in for a null model, since the drawing code dereferences model_ unchecked.
const std::shared_ptr<const TStateDiagramModel>& EmptyModel() {
  static const auto empty = std::make_shared<const TStateDiagramModel>();
  return empty;
}

} // namespace

TStateDiagram::TStateDiagram(QWidget* parent)
    : QAbstractScrollArea(parent), model_(EmptyModel()), fonts_(DiagramFonts(font())) {
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  viewport()->setMouseTracking(true);
}

void TStateDiagram::SetModel(std::shared_ptr<const TStateDiagramModel> model) {
  model_ = model ? std::move(model) : EmptyModel();
  UpdateScrollBars();
  viewport()->update();
}

void TStateDiagram::SetPresentState(std::optional<std::size_t> state) {
  if (state == present_) return;
  present_ = state;
  if (const TDiagramNode* node = present_ ? model_->Node(*present_) : nullptr) {
    const QRectF box(node->box.topLeft() * zoom_, node->box.size() * zoom_);
    const QRect view(horizontalScrollBar()->value(), verticalScrollBar()->value(),
                     viewport()->width(), viewport()->height());
    // Scrolls only when the box is not wholly in view, so stepping between visible states keeps
    // the picture still. A box centred at 900 in a 400-wide viewport sets the bar to 700.
    if (!view.contains(box.toAlignedRect())) {
      horizontalScrollBar()->setValue(static_cast<int>(box.center().x() - view.width() / 2.0));
      verticalScrollBar()->setValue(static_cast<int>(box.center().y() - view.height() / 2.0));
    }
  }
  viewport()->update();
}

void TStateDiagram::SetZoom(double zoom) {
  zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
  if (zoom == zoom_) return;
  // Taken before zoom_ changes, since ToModel divides by it. At zoom 1, scrolled by 100 in a
  // 400-wide viewport, the centre is 199 + 100 = 299; at zoom 2 the bar goes to 598 - 200 = 398
  // and that point stays in the middle.
  const QPointF centre = ToModel(viewport()->rect().center());
  zoom_ = zoom;
  // The range comes first: setValue clamps to it, and the old one could cut off the new position.
  UpdateScrollBars();
  horizontalScrollBar()->setValue(static_cast<int>(centre.x() * zoom_ - viewport()->width() / 2.0));
  verticalScrollBar()->setValue(static_cast<int>(centre.y() * zoom_ - viewport()->height() / 2.0));
  viewport()->update();
}

QPointF TStateDiagram::ToModel(QPoint viewportPoint) const {
  return QPointF(viewportPoint.x() + horizontalScrollBar()->value(),
                 viewportPoint.y() + verticalScrollBar()->value()) /
         zoom_;
}

QImage TStateDiagram::Picture() const {
  // At least one pixel, as a QPainter cannot begin on the null image an empty model would give.
  const QSize size = model_->bounds.size().toSize().expandedTo(QSize(1, 1));
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  image.fill(palette().color(QPalette::Base));
  QPainter painter(&image);
  Draw(painter, model_->bounds);
  return image;
}

void TStateDiagram::UpdateScrollBars() {
  const QSize size = (model_->bounds.size() * zoom_).toSize();
  // Zero when everything fits: 1000 px at zoom 1.5 in a 600 px viewport scroll up to 900, at zoom
  // 0.5 not at all.
  horizontalScrollBar()->setRange(0, std::max(0, size.width() - viewport()->width()));
  verticalScrollBar()->setRange(0, std::max(0, size.height() - viewport()->height()));
  horizontalScrollBar()->setPageStep(viewport()->width());
  verticalScrollBar()->setPageStep(viewport()->height());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setSingleStep(20);
}

void TStateDiagram::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollBars();
}

void TStateDiagram::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) fonts_ = DiagramFonts(font());
}

void TStateDiagram::wheelEvent(QWheelEvent* event) {
  if (!(event->modifiers() & Qt::ControlModifier)) {
    QAbstractScrollArea::wheelEvent(event);
    return;
  }
  // A wheel notch is 120: 240 gives two steps and a factor of 1.5625, -120 one step out.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) SetZoom(zoom_ * std::pow(kZoomStep, steps));
  event->accept();
}

void TStateDiagram::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
  case Qt::Key_Plus:
  // The = key also carries + on many keyboards, so it zooms in without Shift.
  case Qt::Key_Equal:
    SetZoom(zoom_ * kZoomStep);
    return;
  case Qt::Key_Minus:
    SetZoom(zoom_ / kZoomStep);
    return;
  default:
    QAbstractScrollArea::keyPressEvent(event);
  }
}

bool TStateDiagram::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TipAt(help->pos());
    if (tip.isEmpty()) QToolTip::hideText();
    else QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
  }
  return QAbstractScrollArea::viewportEvent(event);
}

// States are tried before labels, as Draw paints them on top. The lines themselves give no tip: an
// unlabelled transition's box is empty and contains no point.
QString TStateDiagram::TipAt(QPoint viewportPoint) const {
  const QPointF at = ToModel(viewportPoint);
  for (const TDiagramNode& node : model_->nodes)
    if (node.box.contains(at)) return node.tip;
  for (const TDiagramEdge& edge : model_->edges)
    if (edge.labelBox.contains(at)) return edge.tip;
  return {};
}

void TStateDiagram::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  // QPainter applies the last transform first: points are scaled, then shifted by scroll values
  // already in zoomed pixels. Swapped, the shift would be multiplied by zoom_.
  painter.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
  painter.scale(zoom_, zoom_);
  const QRectF exposed = QRectF(event->rect()).translated(horizontalScrollBar()->value(),
                                                          verticalScrollBar()->value());
  Draw(painter, QRectF(exposed.topLeft() / zoom_, exposed.size() / zoom_));
}

void TStateDiagram::Draw(QPainter& painter, const QRectF& area) const {
  painter.setRenderHint(QPainter::Antialiasing);
  // The order is the stacking: states come last and cover whatever runs under their boxes.
  DrawTransitions(painter, area);
  DrawReset(painter);
  for (const TDiagramNode& node : model_->nodes)
    if (node.box.intersects(area)) DrawState(painter, node);
}

// Lines and arrows, their labels over them; those out of the reset's reach grey.
void TStateDiagram::DrawTransitions(QPainter& painter, const QRectF& area) const {
  const TStateDiagramModel& model = *model_;
  const QColor text = palette().color(QPalette::Text);
  const QColor grey = palette().color(QPalette::PlaceholderText);
  const QColor base = palette().color(QPalette::Base);
  painter.setFont(fonts_.text);
  const double line = QFontMetricsF(fonts_.text).lineSpacing();
  for (const TDiagramEdge& edge : model.edges) {
    if (!edge.path.controlPointRect().united(edge.labelBox).intersects(area)) continue;
    const TDiagramNode* from = model.Node(edge.from);
    const QColor colour = from == nullptr || from->reachable ? text : grey;
    painter.setPen(QPen(colour, 1));
    // A brush left over from the previous transition would fill the inside of the curve.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(edge.path);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(edge.arrow);
    if (edge.labelBox.isEmpty()) continue;
    painter.setBrush(base);
    painter.drawRoundedRect(edge.labelBox, 3, 3);
    painter.setPen(colour);
    // 3 matches the padding the layout adds around a label's text.
    QRectF row(edge.labelBox.adjusted(3, 3, -3, -3));
    for (const QString& label : edge.label) {
      painter.drawText(QRectF(row.topLeft(), QSizeF(row.width(), line)),
                       Qt::AlignLeft | Qt::AlignVCenter, label);
      row.setTop(row.top() + line);
    }
  }
}

// The dot and arrow into the reset state.
void TStateDiagram::DrawReset(QPainter& painter) const {
  const TStateDiagramModel& model = *model_;
  if (model.resetPath.isEmpty()) return;
  const QColor text = palette().color(QPalette::Text);
  painter.setPen(QPen(text, 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(model.resetPath);
  painter.setPen(Qt::NoPen);
  painter.setBrush(text);
  painter.drawPolygon(model.resetArrow);
  // 7 px across, the size the layout gives the dot's node.
  painter.drawEllipse(model.resetDot, 3.5, 3.5);
}

// A state's box: its title, its code under a name, a rule, its outputs; the
// present state filled, the reset state's border doubled, an unreachable one dashed.
void TStateDiagram::DrawState(QPainter& painter, const TDiagramNode& node) const {
  const QPalette& colours = palette();
  const QColor text = colours.color(QPalette::Text);
  const QColor grey = colours.color(QPalette::PlaceholderText);
  const QColor highlight = colours.color(QPalette::Highlight);
  const bool present = present_ == node.state;
  // Being present outranks being unreachable for the colours, but the border below is still
  // dashed.
  const QColor ink = present ? colours.color(QPalette::HighlightedText)
                     : node.reachable ? text
                                      : grey;
  QPen border(present ? highlight : node.reachable ? text : grey, node.reset ? 1.5 : 1);
  if (!node.reachable) border.setStyle(Qt::DashLine);
  painter.setPen(border);
  painter.setBrush(present ? highlight : colours.color(QPalette::Base));
  // Half a pixel in, a 1 px pen covers whole pixels at zoom 1: for a left edge at 10 it runs from
  // 10 to 11, inside the box.
  const QRectF box = node.box.adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawRoundedRect(box, kRadius, kRadius);
  if (node.reset) {
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(2.5, 2.5, -2.5, -2.5), kRadius - 2, kRadius - 2);
  }
  painter.setPen(ink);
  // From here the top of row moves down by the same parts the layout added up for the box's
  // height: title, code, separator, outputs.
  QRectF row = node.box.adjusted(kPad, kPad, -kPad, -kPad);
  painter.setFont(fonts_.title);
  const double titleLine = QFontMetricsF(fonts_.title).lineSpacing();
  painter.drawText(QRectF(row.topLeft(), QSizeF(row.width(), titleLine)), Qt::AlignCenter,
                   node.title);
  row.setTop(row.top() + titleLine);
  painter.setFont(fonts_.text);
  const double line = QFontMetricsF(fonts_.text).lineSpacing();
  // An unnamed state has its code as its title, which is not written twice.
  if (node.title != node.code) {
    painter.drawText(QRectF(row.topLeft(), QSizeF(row.width(), line)), Qt::AlignCenter, node.code);
    row.setTop(row.top() + line);
  }
  // No rule is drawn either: the layout adds the separator's height only when there are outputs.
  if (node.outputs.isEmpty()) return;
  painter.setPen(QPen(ink, 0.5));
  const double middle = row.top() + kSeparator / 2;
  painter.drawLine(QPointF(node.box.left() + 2, middle), QPointF(node.box.right() - 2, middle));
  row.setTop(row.top() + kSeparator);
  painter.setPen(ink);
  for (const QString& output : node.outputs) {
    painter.drawText(QRectF(row.topLeft(), QSizeF(row.width(), line)),
                     Qt::AlignLeft | Qt::AlignVCenter, output);
    row.setTop(row.top() + line);
  }
}
