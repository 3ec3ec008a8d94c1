// The Microcódigo tab: the grid of a small CPU's MICROCODE block (the logic
// tests' CPU, whose chip images a separate script wrote) read back from the
// view's model; the list holding one chip's image with one bit flipped, the
// one cell it marks and what it says; a click on a cell giving its line.

#include "helpers.h"

#include "tests/logic/microcode/cpu.h"

#include "ui/list/listworkbench.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"
#include "ui/logic/microcode/microgrid.h"
#include "ui/logic/microcode/micropanel.h"

#include <QComboBox>
#include <QTabWidget>
#include <QTextBlock>

#include <fstream>

namespace {

const char* const kCpu = kTestCpu;

std::vector<std::uint8_t> Chip(int k) {
  std::ifstream file(std::string(PROMBIN_MICROCODE_DATA) + "/chips." + std::to_string(k) + ".hex");
  EXPECT_TRUE(file) << k;
  std::vector<std::uint8_t> bytes;
  std::string line;
  while (std::getline(file, line)) {
    for (std::size_t i = 0; i + 1 < line.size(); i += 2)
      bytes.push_back(static_cast<std::uint8_t>(std::stoi(line.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

class MicroTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    panel = new TMicrocodePanel(form.Workbench(), form.Chip(), [] { return QString::fromUtf8(kCpu); },
                                nullptr);
    panel->resize(1000, 700);
    panel->show();
  }
  void TearDown() override { delete panel; }

  // An image as items of the 8-bit target, 8 bytes each.
  void Fill(const std::vector<std::uint8_t>& image) {
    List()->clear();
    for (std::size_t at = 0; at < image.size(); at += 8) {
      QString item;
      for (std::size_t i = at; i < at + 8; ++i) item += QStringLiteral("%1").arg(image[i], 2, 16, QLatin1Char('0'));
      List()->addItem(item.toUpper());
    }
    panel->Changed();
  }

  const TMicroGridModel& Shown() {
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Ready(); }, 20000));
    return panel->Grid()->Model();
  }

  // The row whose title (of its first sub-row) is title, and its sub-row of flags.
  int Row(const TMicroGridModel& model, const QString& title, const QString& flags = {}) {
    for (std::size_t r = 0; r < model.rows.size(); ++r) {
      if (model.rows[r].title != title) continue;
      for (std::size_t s = r; s < model.rows.size() && (s == r || model.rows[s].title.isEmpty()); ++s)
        if (model.rows[s].flags == flags) return static_cast<int>(s);
    }
    ADD_FAILURE() << "no row " << title.toStdString() << " " << flags.toStdString();
    return 0;
  }

  TMicrocodePanel* panel = nullptr;
};

TEST_F(MicroTest, GridShowsInstructionsStepsAndFlagVariants) {
  Fill(Chip(0));
  const TMicroGridModel& model = Shown();
  ASSERT_EQ(panel->Message(), "");
  EXPECT_EQ(model.Steps(), 8u);
  EXPECT_EQ(model.fetchSteps, 2u);
  QStringList titles;
  for (const TMicroGridRow& row : model.rows)
    if (!row.title.isEmpty()) titles << row.title;
  EXPECT_EQ(titles, QStringList({"0 NOP", "1 LDA", "2 ADD", "3 SUB", "4 STA", "6 JMP", "7 JC", "8 JNZ",
                                 "9 JCZ", "E OUT", "F HLT", "sem instrução"}));
  EXPECT_EQ(model.rows.size(), 12u + 3 * 3); // JC, JNZ and JCZ: a sub-row for each of C Z

  const struct {
    const char* title;
    const char* flags;
    int step;
    const char* text;
    bool unused;
  } cells[] = {
      {"0 NOP", "", 0, "MI CO", false},   {"0 NOP", "", 2, "SR", true},
      {"2 ADD", "", 4, "AI ALU=0 FI", false},
      {"7 JC", "C=1 Z=0", 2, "IO J", false}, {"7 JC", "C=0 Z=1", 2, "CE", false},
      {"8 JNZ", "C=0 Z=1", 2, "-", false},   {"9 JCZ", "C=0 Z=1", 3, "ALU=2", false},
      {"sem instrução", "", 4, "HLT", true},
  };
  for (const auto& c : cells) {
    const TMicroGridCell& cell = model.rows[static_cast<std::size_t>(Row(model, c.title, c.flags))]
                                     .cells[static_cast<std::size_t>(c.step)];
    EXPECT_EQ(cell.text, c.text) << c.title << " " << c.flags << " " << c.step;
    EXPECT_EQ(cell.unused, c.unused) << c.title << " " << c.step;
  }
  // Where the flags do not matter, one cell spans JC's four sub-rows.
  const int jc = Row(model, "7 JC", "C=0 Z=0");
  EXPECT_EQ(model.rows[static_cast<std::size_t>(jc)].cells[0].span, 4u);
  EXPECT_TRUE(model.rows[static_cast<std::size_t>(jc) + 1].cells[0].covered);
  EXPECT_EQ(panel->Summary(), "11 instruções, 8 passos (2 da busca); a lista é igual ao projeto");
}

TEST_F(MicroTest, FlippedBitOfTheListMarksItsCellAndAClickGoesToItsLine) {
  // ADD's third step with C set: AI (word bit 13, chip 1's bit 5) lost.
  std::vector<std::uint8_t> image = Chip(1);
  const std::uint32_t add = 4 | 2 << 3 | 1 << 7;
  image[add] ^= 0x20;
  Fill(image);
  Shown();
  auto* chip = panel->ChipOfList();
  ASSERT_TRUE(chip->isVisible());
  ASSERT_EQ(chip->count(), 3);
  chip->setCurrentIndex(1);
  const TMicroGridModel& model = Shown();
  std::vector<std::pair<QString, int>> marked;
  for (std::size_t r = 0; r < model.rows.size(); ++r)
    for (std::size_t s = 0; s < model.Steps(); ++s)
      if (model.rows[r].cells[s].differs) marked.push_back({model.rows[r].title, static_cast<int>(s)});
  ASSERT_EQ(marked, (std::vector<std::pair<QString, int>>{{"2 ADD", 4}}));
  const int row = Row(model, "2 ADD");
  const TMicroGridCell& cell = model.rows[static_cast<std::size_t>(row)].cells[4];
  EXPECT_EQ(cell.differences, QStringList({"opcode 2, passo 4, C=1 Z=0: AI (chip 1, endereço 0x0094)"}));
  EXPECT_EQ(panel->Summary(), "11 instruções, 8 passos (2 da busca); a lista difere do projeto em 1 "
                              "célula (1 byte)");

  // The same image taken for chip 0: every cell of chip 0's bits differs somewhere.
  chip->setCurrentIndex(0);
  EXPECT_GT(Shown().differing, 1u);
  chip->setCurrentIndex(1);
  Shown();

  QSignalSpy wanted(panel, &TMicrocodePanel::goToLine);
  TMicroGrid* grid = panel->Grid();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(row, 4).center());
  ASSERT_EQ(wanted.size(), 1);
  EXPECT_EQ(wanted[0][0].toInt(), 16); // "ALU=0 AI FI", the third line of ADD
  EXPECT_EQ(wanted[0][1].toInt(), 10);
  EXPECT_EQ(grid->CurrentRow(), row);
  EXPECT_EQ(grid->CurrentStep(), 4);
  // Enter on the cell the arrow keys reach: LDA's second own step, on line 13.
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Up);
  QTest::keyClick(grid, Qt::Key_Left);
  QTest::keyClick(grid, Qt::Key_Return);
  ASSERT_EQ(wanted.size(), 2);
  EXPECT_EQ(wanted[1][0].toInt(), 13);
}

// In the Logic window: Ctrl+5 shows the grid of the text being edited against
// the list; a click on the marked cell puts the editor's cursor on its step.
TEST_F(MicroTest, InTheLogicWindowCtrl5ShowsTheGridAndAClickGoesToTheEditor) {
  std::vector<std::uint8_t> image = Chip(1);
  image[4 | 2 << 3 | 1 << 7] ^= 0x20; // as above: ADD's third step with C, AI lost
  Fill(image);
  QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
  auto* window = form.findChild<TLogicWindow*>();
  ASSERT_TRUE(window);
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  window->Editor()->setPlainText(QString::fromUtf8(kCpu));
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  QTest::keyClick(window->Editor(), Qt::Key_5, Qt::ControlModifier);
  TMicrocodePanel* micro = window->Microcode();
  EXPECT_EQ(window->Panels()->currentWidget(), micro);
  ASSERT_TRUE(QTest::qWaitFor([&] { return micro->Ready(); }, 20000));
  EXPECT_EQ(QApplication::focusWidget(), micro->Grid());
  micro->ChipOfList()->setCurrentIndex(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return micro->Ready(); }, 20000));
  const TMicroGridModel& model = micro->Grid()->Model();
  EXPECT_EQ(model.differing, 1u);
  const int row = Row(model, "2 ADD");
  ASSERT_TRUE(model.rows[static_cast<std::size_t>(row)].cells[4].differs);
  QTest::mouseClick(micro->Grid()->viewport(), Qt::LeftButton, {},
                    micro->Grid()->CellRect(row, 4).center());
  EXPECT_EQ(QApplication::focusWidget(), window->Editor());
  EXPECT_EQ(window->Editor()->textCursor().blockNumber(), 15); // line 16: "ALU=0 AI FI"
  EXPECT_EQ(window->Editor()->textCursor().positionInBlock(), 9);

  // The grid follows the text once typing pauses.
  window->Editor()->setPlainText(QStringLiteral("ADDRESS A0\nD0 = A0\n"));
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked() && micro->Ready(); }, 20000));
  EXPECT_EQ(micro->Message(), "A descrição não tem um bloco MICROCODE.");

  // The tab shows the window's reading, the window's own faults in it: a CHIP
  // line that names another chip than the one chosen (none here).
  window->Editor()->setPlainText(QStringLiteral("CHIP 82S129\n") + QString::fromUtf8(kCpu));
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked() && micro->Ready(); }, 20000));
  EXPECT_EQ(micro->Message(), "A descrição tem falhas; a primeira: linha 1, coluna 6: o 82S129 não "
                              "é o chip escolhido (nenhum); escolha-o na linha do chip");
}

TEST_F(MicroTest, MessageWithoutABlock) {
  TMicrocodePanel plain(form.Workbench(), form.Chip(), [] { return QStringLiteral("ADDRESS A0\nD0 = A0\n"); },
                        nullptr);
  plain.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return plain.Ready(); }, 20000));
  EXPECT_EQ(plain.Message(), "A descrição não tem um bloco MICROCODE.");
  TMicrocodePanel faulty(form.Workbench(), form.Chip(), [] { return QStringLiteral("ADDRESS A0\nD0 = Q\n"); },
                         nullptr);
  faulty.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return faulty.Ready(); }, 20000));
  EXPECT_EQ(faulty.Message(), "A descrição tem falhas; a primeira: linha 2, coluna 6: nome desconhecido: Q");
}

} // namespace
