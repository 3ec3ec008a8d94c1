// The Estados tab: the state diagram of the list's image read back from the
// view's model (states, their outputs, transitions and their labels, the
// reset state, what the reset never reaches), its geometry (boxes apart,
// arrows from border to border), the present state highlighted, the PNG, and
// the messages in place of a diagram.

#include "helpers.h"

#include "logic/logic.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/states/statediagram.h"
#include "ui/logic/states/statespanel.h"

#include <QImage>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QLineF>

namespace {

using namespace prombin;

// A0 car, A1 Q0, A2 Q1; D0 Q0.d, D1 Q1.d, D2 busy, D3 go (see the table in Image()).
logic::TLogic Machine() {
  logic::TLogic machine;
  machine.shape = logic::TChipShape{"", 3, 8, std::nullopt};
  machine.names.address = {"car", "Q0", "Q1"};
  machine.names.data = {"Q0", "Q1", "busy", "go", "D4", "D5", "D6", "D7"};
  machine.bits.resize(8);
  machine.sequential.registers = {{0, 1, "Q0"}, {1, 2, "Q1"}};
  machine.sequential.stateNames = {{"IDLE", 0}, {"RUN", 1}};
  return machine;
}

// By hand: IDLE (0): car -> RUN, else stays, go = car; RUN (1): -> 2, busy;
// 2: car -> IDLE, else stays; 3: -> IDLE, busy (nothing leads there).
// One word an address, as one 16-digit item of the 8-bit target.
QString Image() {
  const unsigned words[8] = {0x0, 0x9, 0x6, 0x6, 0x2, 0x0, 0x4, 0x4};
  QString item;
  for (const unsigned word : words) item += QStringLiteral("%1").arg(word, 2, 16, QLatin1Char('0'));
  return item.toUpper();
}

class StatesTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    panel = new TStatesPanel(form.Workbench(), form.Chip(), dialogs, nullptr);
    panel->resize(700, 600);
    panel->show();
  }
  void TearDown() override { delete panel; }

  void Fill(const QString& item) {
    List()->clear();
    List()->addItem(item);
    form.Workbench().itemsChanged();
  }

  const TStateDiagramModel& Shown() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Ready(); }, 20000));
    return panel->Diagram()->Model();
  }

  TStatesPanel* panel = nullptr;
};

struct TEdgeSeen {
  std::size_t from, to;
  QString label;
  friend bool operator==(const TEdgeSeen&, const TEdgeSeen&) = default;
};
void PrintTo(const TEdgeSeen& edge, std::ostream* out) {
  *out << edge.from << "->" << edge.to << " [" << edge.label.toStdString() << "]";
}

double Distance(QPointF point, const QRectF& box) {
  const double dx = std::max({box.left() - point.x(), 0.0, point.x() - box.right()});
  const double dy = std::max({box.top() - point.y(), 0.0, point.y() - box.bottom()});
  const double inside = std::min({point.x() - box.left(), box.right() - point.x(),
                                  point.y() - box.top(), box.bottom() - point.y()});
  return dx > 0 || dy > 0 ? std::hypot(dx, dy) : inside;
}

TEST_F(StatesTest, DiagramShowsStatesTransitionsAndOutputsOfTheListsImage) {
  QObject::connect(&form.Workbench(), &TListWorkbench::itemsChanged, panel,
                   &TStatesPanel::ListChanged);
  panel->SetLogic(Machine(), {}, logic::TStyle::stPalasm);
  Fill(Image());
  const TStateDiagramModel& model = Shown();
  ASSERT_EQ(model.message, "");
  ASSERT_EQ(model.nodes.size(), 4u);
  const char* titles[] = {"IDLE", "RUN", "10", "11"};
  const QStringList outputs[] = {{"go = car"}, {"busy"}, {}, {"busy"}};
  for (std::size_t s = 0; s < 4; ++s) {
    EXPECT_EQ(model.nodes[s].title, titles[s]);
    EXPECT_EQ(model.nodes[s].outputs, outputs[s]) << s;
    EXPECT_EQ(model.nodes[s].reset, s == 0);
    EXPECT_EQ(model.nodes[s].reachable, s != 3);
  }
  std::vector<TEdgeSeen> edges;
  for (const TDiagramEdge& edge : model.edges)
    edges.push_back({edge.from, edge.to, edge.label.join(QLatin1Char('|'))});
  EXPECT_EQ(edges, (std::vector<TEdgeSeen>{{0, 0, "/car"},
                                           {0, 1, "car"},
                                           {1, 2, ""},
                                           {2, 0, "car"},
                                           {2, 2, "/car"},
                                           {3, 0, ""}}));
  EXPECT_EQ(panel->Summary(), "4 estados, 6 transições, reset em IDLE; 1 fora do alcance do reset");

  // Laid out: no two boxes meet, each arrow runs from its source's border to its target's.
  std::vector<QRectF> boxes;
  for (const TDiagramNode& node : model.nodes) boxes.push_back(node.box);
  for (const TDiagramEdge& edge : model.edges)
    if (!edge.labelBox.isEmpty()) boxes.push_back(edge.labelBox);
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b)
      EXPECT_FALSE(boxes[a].intersects(boxes[b])) << a << " and " << b;
  for (const TDiagramEdge& edge : model.edges) {
    ASSERT_FALSE(edge.path.isEmpty());
    ASSERT_EQ(edge.arrow.size(), 3);
    EXPECT_LT(std::abs(Distance(edge.path.pointAtPercent(0), model.nodes[edge.from].box)), 2.0)
        << edge.from << "->" << edge.to;
    EXPECT_LT(std::abs(Distance(edge.arrow[0], model.nodes[edge.to].box)), 2.0)
        << edge.from << "->" << edge.to;
    EXPECT_TRUE(model.bounds.contains(edge.path.boundingRect()));
  }
  EXPECT_FALSE(model.resetPath.isEmpty());
  EXPECT_LT(std::abs(Distance(model.resetArrow[0], model.nodes[0].box)), 2.0);
}

TEST_F(StatesTest, PresentStateIsHighlightedAndTheDiagramSavedAsPng) {
  panel->SetLogic(Machine(), {}, logic::TStyle::stPalasm);
  Fill(Image());
  panel->ListChanged();
  const TStateDiagramModel& model = Shown();
  ASSERT_EQ(model.nodes.size(), 4u);
  TStateDiagram* diagram = panel->Diagram();
  const QColor highlight = diagram->palette().color(QPalette::Highlight);
  const auto colourInside = [&](std::size_t state) {
    const QRectF box = model.nodes[state].box;
    const QPoint at = (QPointF(box.left() + 3, box.bottom() - 3) * diagram->Zoom()).toPoint() -
                      QPoint(diagram->horizontalScrollBar()->value(),
                             diagram->verticalScrollBar()->value());
    return diagram->viewport()->grab().toImage().pixelColor(at);
  };
  panel->SetPresentState(1);
  EXPECT_EQ(diagram->PresentState(), 1u);
  EXPECT_EQ(colourInside(1), highlight);
  EXPECT_NE(colourInside(0), highlight);
  panel->SetPresentState(std::nullopt);
  EXPECT_NE(colourInside(1), highlight);

  TempFolder folder;
  dialogs.savePath = folder.File("estados.png");
  panel->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
  panel->setFocus();
  QTest::keyClick(diagram, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  const QImage saved(*dialogs.savePath);
  ASSERT_FALSE(saved.isNull());
  EXPECT_EQ(saved.size(), model.bounds.size().toSize());
  EXPECT_EQ(dialogs.proposedNames.last(), "estados.png");
}

// Each case in place of a diagram: its message, and nothing to save.
TEST_F(StatesTest, MessageInPlaceOfADiagram) {
  logic::TLogic nine = Machine();
  nine.shape.addressLines = 9;
  nine.sequential.registers.clear();
  for (int r = 0; r < 9; ++r) nine.sequential.registers.push_back({r % 8, r, "Q"});
  const struct {
    const char* name;
    std::optional<logic::TLogic> logic;
    QString item;
    QString message;
  } cases[] = {
      {"no description", std::nullopt, Image(),
       "Nenhuma descrição lida sem falhas. Declare os registradores com linhas .d (uma linha de "
       "DATA \"Q0.d\" e a linha de ADDRESS \"Q0\" que ela alimenta) para ver os estados."},
      {"an item that is not hex", Machine(), "00090606020004XY",
       "A lista tem um item que não é hexadecimal: não há imagem para ler."},
      {"an image of another size", Machine(), "00090606",
       "A imagem tem 4 bytes, e a descrição pede 8."},
      {"nine state lines", nine, Image(),
       "A descrição tem 9 linhas de estado (512 estados); o diagrama mostra até 256 estados (8 "
       "linhas)."},
  };
  for (const auto& c : cases) {
    panel->SetLogic(c.logic, {}, logic::TStyle::stPalasm);
    Fill(c.item);
    panel->ListChanged();
    Shown();
    EXPECT_EQ(panel->Message(), c.message) << c.name;
    EXPECT_FALSE(panel->findChild<QPushButton*>(QStringLiteral("SalvarPngEstados"))->isEnabled());
  }
}

} // namespace
