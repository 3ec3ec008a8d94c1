#include "ui/logic/states/statelayout.h"

#include <QFontMetricsF>
#include <QLineF>

#include <gvc.h>

#include <algorithm>
#include <mutex>

using namespace prombin;

#ifdef _WIN32
// Graphviz for MinGW is one DLL that loads nothing at run time: the program
// hands it the two plugins dot needs.
extern "C" gvplugin_library_t gvplugin_dot_layout_LTX_library, gvplugin_core_LTX_library;
#endif

namespace {

constexpr double kPad = kDiagramPad;
constexpr double kSeparator = kDiagramSeparator;
constexpr double kLabelPad = 3;   // px around a label's text
constexpr double kMargin = 8;     // px around the whole picture
constexpr double kPointsPerInch = 72; // dot's unit; one point is drawn as one pixel
constexpr qsizetype kMaxLineChars = 40;
constexpr int kMaxTermLines = 4;
constexpr int kLoopWeight = 10;   // a loop's label kept close to its state
constexpr std::size_t kFullCrossingPasses = 32; // states up to which dot's crossings get every pass

char* S(const char* text) { return const_cast<char*>(text); }

// Graphviz keeps global state: one caller at a time, from any thread.
std::mutex& GraphvizLock() {
  static std::mutex lock;
  return lock;
}

GVC_t* Context() {
#ifdef _WIN32
  static lt_symlist_t builtins[] = {
      {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
      {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
      {nullptr, nullptr}};
  static GVC_t* context = gvContextPlugins(builtins, 0);
#else
  static GVC_t* context = gvContext();
#endif
  return context;
}

QString Shortened(const QString& text) {
  return text.size() <= kMaxLineChars ? text : text.left(kMaxLineChars - 1) + QChar(0x2026);
}

QString Binary(std::uint64_t code, std::size_t digits) {
  return QString::number(code, 2).rightJustified(static_cast<qsizetype>(digits), QLatin1Char('0'));
}

QString OutputText(const logic::TStateOutput& output) {
  const QString name = QString::fromStdString(output.name);
  return output.condition.empty() ? name
                                  : name + QStringLiteral(" = ") +
                                        QString::fromStdString(output.condition);
}

// A condition on one line when short, else a term a line, the rest counted.
QStringList ConditionLines(const QString& condition) {
  if (condition.size() <= kMaxLineChars) return {condition};
  const QString orSign = condition.contains(QStringLiteral(" # ")) ? QStringLiteral(" # ")
                                                                   : QStringLiteral(" + ");
  const QStringList terms = condition.split(orSign);
  QStringList lines;
  const QString lead = orSign.trimmed() + QLatin1Char(' ');
  for (qsizetype t = 0; t < terms.size(); ++t) {
    if (lines.size() == kMaxTermLines - 1 && terms.size() > kMaxTermLines) {
      lines << lead + QStringLiteral("… (%1 termos)").arg(terms.size());
      break;
    }
    lines << Shortened((t == 0 ? QString() : lead) + terms[t]);
  }
  return lines;
}

QSizeF TextSize(const QStringList& lines, const QFontMetricsF& metrics) {
  double width = 0;
  for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
  return {width, metrics.lineSpacing() * static_cast<double>(lines.size())};
}

QByteArray Inches(double pixels) { return QByteArray::number(pixels / kPointsPerInch, 'f', 4); }

// The graph handed to dot, and the Graphviz objects of each part of the picture.
class TDotGraph {
public:
  explicit TDotGraph(std::size_t states) : graph_(agopen(S("estados"), Agdirected, nullptr)) {
    agattr(graph_, AGRAPH, S("nodesep"), S("0.25"));
    agattr(graph_, AGRAPH, S("ranksep"), S("0.3"));
    // The placement's network simplex stops after a pass over the nodes: past
    // that it straightens long edges a little for most of dot's time.
    agattr(graph_, AGRAPH, S("nslimit"), S("1"));
    // Half the passes against crossings for a large machine: on the 64-state
    // benchmark they took a tenth of the time and left as many crossings.
    if (states > kFullCrossingPasses) agattr(graph_, AGRAPH, S("mclimit"), S("0.5"));
    agattr(graph_, AGNODE, S("shape"), S("box"));
    agattr(graph_, AGNODE, S("fixedsize"), S("true"));
    agattr(graph_, AGNODE, S("label"), S(""));
    width_ = agattr(graph_, AGNODE, S("width"), S("0.5"));
    height_ = agattr(graph_, AGNODE, S("height"), S("0.5"));
    arrowhead_ = agattr(graph_, AGEDGE, S("arrowhead"), S("normal"));
    minlen_ = agattr(graph_, AGEDGE, S("minlen"), S("1"));
    dir_ = agattr(graph_, AGEDGE, S("dir"), S("forward"));
  }
  ~TDotGraph() {
    if (laidOut_) gvFreeLayout(Context(), graph_);
    agclose(graph_);
  }
  TDotGraph(const TDotGraph&) = delete;
  TDotGraph& operator=(const TDotGraph&) = delete;

  Agnode_t* Node(const QByteArray& name, QSizeF size) {
    Agnode_t* node = agnode(graph_, S(name.constData()), 1);
    agxset(node, width_, S(Inches(size.width()).constData()));
    agxset(node, height_, S(Inches(size.height()).constData()));
    return node;
  }
  Agnode_t* Point(const QByteArray& name) {
    Agnode_t* node = Node(name, {7, 7});
    agsafeset(node, S("shape"), S("point"), S("box"));
    return node;
  }
  // An edge and where its arrowhead is: at its head, its tail (drawn the
  // other way round) or nowhere.
  enum class TArrow { aHead, aTail, aNone };
  Agedge_t* Edge(Agnode_t* from, Agnode_t* to, TArrow arrow, int minlen = 1) {
    Agedge_t* edge = agedge(graph_, from, to, nullptr, 1);
    if (arrow == TArrow::aNone) agxset(edge, arrowhead_, S("none"));
    if (arrow == TArrow::aTail) agxset(edge, dir_, S("back"));
    if (minlen != 1) agxset(edge, minlen_, S(QByteArray::number(minlen).constData()));
    return edge;
  }
  // How hard dot keeps the edge short and straight.
  void Weigh(Agedge_t* edge, int weight) {
    agsafeset(edge, S("weight"), S(QByteArray::number(weight).constData()), S("1"));
  }
  // Nodes placed side by side: a loop's label beside its state.
  void SameRank(const QByteArray& name, Agnode_t* a, Agnode_t* b) {
    Agraph_t* rank = agsubg(graph_, S(name.constData()), 1);
    agsafeset(rank, S("rank"), S("same"), S(""));
    agsubnode(rank, a, 1);
    agsubnode(rank, b, 1);
  }
  bool LayOut() {
    laidOut_ = gvLayout(Context(), graph_, "dot") == 0;
    return laidOut_;
  }
  [[nodiscard]] Agraph_t* Graph() const { return graph_; }

private:
  Agraph_t* graph_;
  Agsym_t* width_;
  Agsym_t* height_;
  Agsym_t* arrowhead_;
  Agsym_t* minlen_;
  Agsym_t* dir_;
  bool laidOut_ = false;
};

// One edge as dot routed it: its curve from tail to head, and the arrowhead
// at whichever end has one.
struct TCurve {
  QPainterPath path;
  QPolygonF arrow;
  bool arrowAtTail = false;
};

QPolygonF Arrow(QPointF base, QPointF tip) {
  const QLineF axis(base, tip);
  if (axis.length() <= 0) return {};
  const QPointF across = QPointF(-axis.dy(), axis.dx()) * 0.35;
  return QPolygonF({tip, base + across, base - across});
}

// Dot's points (y up) to the picture's pixels (y down, a margin around).
class TPlacer {
public:
  explicit TPlacer(Agraph_t* graph) : box_(GD_bb(graph)) {}
  [[nodiscard]] QPointF Point(pointf p) const {
    return {p.x - box_.LL.x + kMargin, box_.UR.y - p.y + kMargin};
  }
  [[nodiscard]] QRectF Box(Agnode_t* node) const {
    const double w = ND_width(node) * kPointsPerInch, h = ND_height(node) * kPointsPerInch;
    const QPointF centre = Point(ND_coord(node));
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
  }
  [[nodiscard]] QRectF Bounds() const {
    return {0, 0, box_.UR.x - box_.LL.x + 2 * kMargin, box_.UR.y - box_.LL.y + 2 * kMargin};
  }
  [[nodiscard]] TCurve Curve(Agedge_t* edge) const {
    TCurve curve;
    const splines* spl = ED_spl(edge);
    if (spl == nullptr) return curve;
    for (int b = 0; b < spl->size; ++b) {
      const bezier& part = spl->list[b];
      if (part.size == 0) continue;
      if (curve.path.elementCount() == 0) curve.path.moveTo(Point(part.list[0]));
      else curve.path.lineTo(Point(part.list[0]));
      for (int i = 1; i + 2 < part.size; i += 3)
        curve.path.cubicTo(Point(part.list[i]), Point(part.list[i + 1]), Point(part.list[i + 2]));
    }
    if (spl->size == 0) return curve;
    const bezier& first = spl->list[0];
    const bezier& last = spl->list[spl->size - 1];
    if (last.eflag && last.size > 0) {
      curve.arrow = Arrow(Point(last.list[last.size - 1]), Point(last.ep));
    } else if (first.sflag && first.size > 0) {
      curve.arrow = Arrow(Point(first.list[0]), Point(first.sp));
      curve.arrowAtTail = true;
    }
    return curve;
  }

private:
  boxf box_;
};

// A loop out of a state's side towards its label, and back in with the arrow.
void LoopPath(const QRectF& box, const QRectF& label, QPainterPath& path, QPolygonF& arrow) {
  const bool right = label.center().x() >= box.center().x();
  const double side = right ? box.right() : box.left();
  const double gap = right ? label.left() - side : side - label.right();
  const double reach = (right ? 1 : -1) * std::clamp(gap * 0.9, 8.0, 24.0);
  const double y = box.center().y();
  const double half = std::min(box.height() / 4, 6.0);
  const QPointF start(side, y - half), end(side, y + half);
  path.moveTo(start);
  path.cubicTo(QPointF(side + reach, y - 3 * half), QPointF(side + reach, y + 3 * half),
               end + QPointF(reach * 0.35, 0));
  arrow = Arrow(end + QPointF(reach * 0.35, 0), end);
}

// The transitions that go back up the way from the reset state (a search
// from it, then from the states it does not reach): dot is given them the
// other way round, so the picture reads downwards from the reset.
std::vector<bool> BackEdges(const logic::TStateGraph& graph) {
  const std::size_t count = graph.nodes.size();
  std::vector<std::vector<std::size_t>> out(count);
  for (std::size_t e = 0; e < graph.edges.size(); ++e) out[graph.edges[e].from].push_back(e);
  std::vector<bool> back(graph.edges.size(), false);
  enum : char { unseen, open, done };
  std::vector<char> mark(count, unseen);
  std::vector<std::pair<std::size_t, std::size_t>> stack; // state, next of its edges
  const auto visit = [&](std::size_t root) {
    if (mark[root] != unseen) return;
    mark[root] = open;
    stack.push_back({root, 0});
    while (!stack.empty()) {
      auto& [state, next] = stack.back();
      if (next == out[state].size()) {
        mark[state] = done;
        stack.pop_back();
        continue;
      }
      const std::size_t e = out[state][next++];
      const std::size_t to = graph.edges[e].to;
      if (to == state) continue; // a loop stays beside its state
      if (mark[to] == open) {
        back[e] = true;
      } else if (mark[to] == unseen) {
        mark[to] = open;
        stack.push_back({to, 0});
      }
    }
  };
  visit(graph.reset);
  for (std::size_t n = 0; n < count; ++n) visit(n);
  return back;
}

// What each state says, and so the size of its box.
std::vector<QSizeF> DescribeStates(const logic::TStateGraph& graph, const TDiagramFonts& fonts,
                                   TStateDiagramModel& model) {
  const QFontMetricsF text(fonts.text), title(fonts.title);
  std::vector<QSizeF> sizes;
  for (const logic::TStateNode& state : graph.nodes) {
    TDiagramNode node;
    node.state = static_cast<std::size_t>(state.code);
    node.code = Binary(state.code, graph.stateLines.size());
    node.title = state.name.empty() ? node.code : QString::fromStdString(state.name);
    node.reset = node.state == graph.reset;
    node.reachable = state.reachable;
    node.tip = node.title + (state.name.empty() ? QString() : QStringLiteral(" (%1)").arg(node.code));
    for (const logic::TStateOutput& output : state.outputs) {
      node.outputs << Shortened(OutputText(output));
      node.tip += QLatin1Char('\n') + OutputText(output);
    }
    if (node.reset) node.tip += QStringLiteral("\nestado de reset");
    if (!node.reachable) node.tip += QStringLiteral("\nfora do alcance do reset");
    model.unreachable += node.reachable ? 0 : 1;
    QSizeF size(title.horizontalAdvance(node.title), title.lineSpacing());
    QStringList lines = node.outputs;
    if (!state.name.empty()) lines.prepend(node.code);
    const QSizeF rest = TextSize(lines, text);
    size = QSizeF(std::max(size.width(), rest.width()) + 2 * kPad,
                  size.height() + rest.height() + 2 * kPad + (node.outputs.isEmpty() ? 0 : kSeparator));
    sizes.push_back(size);
    model.nodes.push_back(std::move(node));
  }
  return sizes;
}

// What each transition's label says, and so its size (empty: no label).
std::vector<QSizeF> DescribeTransitions(const logic::TStateGraph& graph, const TDiagramFonts& fonts,
                                        TStateDiagramModel& model) {
  const QFontMetricsF text(fonts.text);
  std::vector<QSizeF> sizes;
  for (const logic::TStateEdge& transition : graph.edges) {
    TDiagramEdge edge;
    edge.from = transition.from;
    edge.to = transition.to;
    const QString condition = QString::fromStdString(transition.condition);
    if (transition.condition != "1") edge.label = ConditionLines(condition);
    edge.tip = condition;
    if (!transition.outputs.empty()) {
      QStringList outputs;
      for (const logic::TStateOutput& output : transition.outputs) outputs << OutputText(output);
      edge.label << Shortened(QStringLiteral("/ ") + outputs.join(QStringLiteral(", ")));
      edge.tip += QStringLiteral("\n/ ") + outputs.join(QStringLiteral(", "));
    }
    const QSizeF size = TextSize(edge.label, text);
    sizes.push_back(edge.label.isEmpty() ? QSizeF() : size + QSizeF(2 * kLabelPad, 2 * kLabelPad));
    model.edges.push_back(std::move(edge));
  }
  return sizes;
}

// A transition as dot was given it.
struct TDotTransition {
  Agedge_t* in = nullptr;  // from the source to the label, or the whole transition
  Agedge_t* out = nullptr; // from the label to the target
  Agnode_t* label = nullptr;
  bool back = false;       // the edge to the target was given the other way round
  bool loop = false;       // a labelled loop: drawn here from the state's box to its label
};

struct TDotParts {
  std::vector<Agnode_t*> states;
  std::vector<TDotTransition> transitions;
  Agnode_t* resetDot = nullptr;
  Agedge_t* resetEdge = nullptr;
};

// A labelled transition passes through a node of its label's size, placed
// beside its source (so the label does not take a rank of its own, which
// would double the ranks, and dot's time with them). A transition back up is
// given to dot downwards, its arrow at the tail.
TDotParts GiveToDot(TDotGraph& dot, const logic::TStateGraph& graph, const TStateDiagramModel& model,
                    const std::vector<QSizeF>& nodeSizes, const std::vector<QSizeF>& labelSizes) {
  using TArrow = TDotGraph::TArrow;
  TDotParts parts;
  for (std::size_t n = 0; n < model.nodes.size(); ++n) {
    parts.states.push_back(
        dot.Node("s" + QByteArray::number(static_cast<qulonglong>(n)), nodeSizes[n]));
  }
  const std::vector<bool> back = BackEdges(graph);
  parts.transitions.resize(model.edges.size());
  for (std::size_t e = 0; e < model.edges.size(); ++e) {
    const TDiagramEdge& edge = model.edges[e];
    Agnode_t* from = parts.states[edge.from];
    Agnode_t* to = parts.states[edge.to];
    TDotTransition& part = parts.transitions[e];
    part.back = back[e];
    if (edge.label.isEmpty()) {
      part.in = part.back ? dot.Edge(to, from, TArrow::aTail) : dot.Edge(from, to, TArrow::aHead);
      continue;
    }
    const QByteArray number = QByteArray::number(static_cast<qulonglong>(e));
    part.label = dot.Node("l" + number, labelSizes[e]);
    dot.SameRank("r" + number, from, part.label);
    if (edge.from == edge.to) {
      // On the state's left, where no other label goes (a flat edge's head
      // lies right of its tail); the loop is drawn here, between them.
      part.in = dot.Edge(part.label, from, TArrow::aNone);
      dot.Weigh(part.in, kLoopWeight);
      part.loop = true;
      continue;
    }
    part.in = dot.Edge(from, part.label, TArrow::aNone);
    part.out = part.back ? dot.Edge(to, part.label, TArrow::aTail)
                         : dot.Edge(part.label, to, TArrow::aHead);
  }
  if (!parts.states.empty()) {
    parts.resetDot = dot.Point("reset");
    parts.resetEdge = dot.Edge(parts.resetDot, parts.states[graph.reset], TArrow::aHead);
  }
  return parts;
}

// Where dot put everything, in the picture's pixels.
void Place(const TPlacer& placer, const TDotParts& parts, TStateDiagramModel& model) {
  model.bounds = placer.Bounds();
  for (std::size_t n = 0; n < model.nodes.size(); ++n) model.nodes[n].box = placer.Box(parts.states[n]);
  for (std::size_t e = 0; e < model.edges.size(); ++e) {
    TDiagramEdge& edge = model.edges[e];
    const TDotTransition& part = parts.transitions[e];
    if (part.label) edge.labelBox = placer.Box(part.label);
    if (part.loop) {
      LoopPath(model.nodes[edge.from].box, edge.labelBox, edge.path, edge.arrow);
      continue;
    }
    // The drawn way: source to target, whichever way dot was given it.
    TCurve first = placer.Curve(part.in);
    if (part.back && part.out == nullptr) first.path = first.path.toReversed();
    edge.path = first.path;
    edge.arrow = first.arrow;
    if (part.out != nullptr) {
      TCurve second = placer.Curve(part.out);
      if (part.back) second.path = second.path.toReversed();
      edge.path.connectPath(second.path);
      edge.arrow = second.arrow;
    }
  }
  if (parts.resetDot) {
    model.resetDot = placer.Point(ND_coord(parts.resetDot));
    TCurve curve = placer.Curve(parts.resetEdge);
    model.resetPath = curve.path;
    model.resetArrow = curve.arrow;
  }
}

} // namespace

const TDiagramNode* TStateDiagramModel::Node(std::size_t state) const {
  return state < nodes.size() && nodes[state].state == state ? &nodes[state] : nullptr;
}

TDiagramFonts DiagramFonts(const QFont& base) {
  TDiagramFonts fonts{base, base};
  fonts.title.setBold(true);
  return fonts;
}

TStateDiagramModel LayOutStates(const logic::TStateGraph& graph, const TDiagramFonts& fonts) {
  TStateDiagramModel model;
  if (!graph.fault.empty()) {
    model.message = QString::fromStdString(graph.fault);
    return model;
  }
  if (graph.edges.size() > kMaxDrawnTransitions) {
    model.message = QStringLiteral("a imagem dá %1 transições entre %2 estados; o diagrama mostra "
                                   "até %3")
                        .arg(graph.edges.size())
                        .arg(graph.nodes.size())
                        .arg(kMaxDrawnTransitions);
    return model;
  }
  for (const std::string& note : graph.notes) model.notes << QString::fromStdString(note);
  const std::vector<QSizeF> nodeSizes = DescribeStates(graph, fonts, model);
  const std::vector<QSizeF> labelSizes = DescribeTransitions(graph, fonts, model);

  std::lock_guard lock(GraphvizLock());
  TDotGraph dot(model.nodes.size());
  const TDotParts parts = GiveToDot(dot, graph, model, nodeSizes, labelSizes);
  if (!dot.LayOut()) {
    model.message = QStringLiteral("o Graphviz não conseguiu dispor o diagrama");
    return model;
  }
  Place(TPlacer(dot.Graph()), parts, model);
  return model;
}
