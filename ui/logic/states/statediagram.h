#pragma once

// The state diagram as laid out (ui/logic/states/statelayout.h), painted from its
// model, only what is in view: states as boxes (the reset state with a
// double border and an arrow from a dot, states the reset never reaches
// greyed, the present state filled with the highlight), transitions as
// arrows with their conditions. Ctrl+wheel, + and - zoom; the tooltip of a
// state or a label says all of it.

#include "ui/logic/states/statelayout.h"

#include <QAbstractScrollArea>

#include <memory>
#include <optional>

class QPainter;

class TStateDiagram final : public QAbstractScrollArea {
  Q_OBJECT

public:
  explicit TStateDiagram(QWidget* parent = nullptr);

  void SetModel(std::shared_ptr<const TStateDiagramModel> model);
  [[nodiscard]] const TStateDiagramModel& Model() const { return *model_; }

  // The state the machine is in while it is stepped, shown highlighted and
  // scrolled into view; none: no highlight.
  void SetPresentState(std::optional<std::size_t> state);
  [[nodiscard]] std::optional<std::size_t> PresentState() const { return present_; }

  // What the layout must measure with: the fonts this view draws in.
  [[nodiscard]] const TDiagramFonts& Fonts() const { return fonts_; }

  [[nodiscard]] double Zoom() const { return zoom_; }
  void SetZoom(double zoom);

  // The whole diagram at its own size, on the window's base colour.
  [[nodiscard]] QImage Picture() const;
  // Where a point of the viewport is in the model's coordinates.
  [[nodiscard]] QPointF ToModel(QPoint viewportPoint) const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  void Draw(QPainter& painter, const QRectF& area) const;
  void DrawTransitions(QPainter& painter, const QRectF& area) const;
  void DrawReset(QPainter& painter) const;
  void DrawState(QPainter& painter, const TDiagramNode& node) const;
  void UpdateScrollBars();
  [[nodiscard]] QString TipAt(QPoint viewportPoint) const;

  std::shared_ptr<const TStateDiagramModel> model_;
  TDiagramFonts fonts_;
  std::optional<std::size_t> present_;
  double zoom_ = 1.0;
};
