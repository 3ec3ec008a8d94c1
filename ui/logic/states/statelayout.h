#pragma once

// A state graph laid out for drawing: Graphviz's dot places the states and
// routes the transitions, every size measured here with the diagram's font
// and handed to dot as fixed (so dot measures no text, and lays out alike
// wherever it runs); what is drawn, and where, is kept as plain data the view
// paints and tests read. No widgets: it runs on a worker thread.

#include "logic/states.h"

#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <vector>

// Transitions past this many make a picture nobody follows, and dot slow.
inline constexpr std::size_t kMaxDrawnTransitions = 2048;
inline constexpr double kDiagramPad = 6;       // px between a state's border and its text
inline constexpr double kDiagramSeparator = 4; // px between a state's title and its outputs

struct TDiagramNode {
  std::size_t state = 0;   // the graph's node, which is its code
  QString title;           // the $define name, else the code in binary
  QString code;            // the code in binary, as many digits as state lines
  QStringList outputs;     // as drawn: "busy", "go = car", cut short when long
  QString tip;             // the whole of it, for the tooltip
  bool reset = false;
  bool reachable = true;
  QRectF box;
};

struct TDiagramEdge {
  std::size_t from = 0;    // states
  std::size_t to = 0;
  QStringList label;       // as drawn: the condition (none when always), then "/ outputs"
  QString tip;             // the whole condition and outputs
  QRectF labelBox;         // empty when there is no label
  QPainterPath path;       // from the source's border to the arrowhead
  QPolygonF arrow;         // the head, its tip on the target's border
};

struct TStateDiagramModel {
  QString message;         // not empty: nothing to draw, and why
  QStringList notes;       // the graph's notes
  std::vector<TDiagramNode> nodes; // in code order
  std::vector<TDiagramEdge> edges; // by source, then target
  QPainterPath resetPath;  // the reset mark: a dot and an arrow into the reset state
  QPolygonF resetArrow;
  QPointF resetDot;
  QRectF bounds;           // everything drawn, a margin around it
  std::size_t unreachable = 0;

  // The node of a state; null when it has none.
  [[nodiscard]] const TDiagramNode* Node(std::size_t state) const;
};

// The fonts a diagram is measured and drawn with.
struct TDiagramFonts {
  QFont text;  // outputs, labels, codes
  QFont title; // state names (bold)
};
[[nodiscard]] TDiagramFonts DiagramFonts(const QFont& base);

// Lays graph out with dot (the graph's fault, or too many transitions, gives
// a model with only a message). Safe to call from any thread: the calls into
// Graphviz are made one at a time.
[[nodiscard]] TStateDiagramModel LayOutStates(const prombin::logic::TStateGraph& graph,
                                              const TDiagramFonts& fonts);
