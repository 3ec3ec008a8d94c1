// The GAL tab (Ctrl+6): a small GALasm design fitted into a GAL16V8, its
// report rows and fuse cells against values worked by hand from the
// device's layout; its .jed the same bytes as prombin-cli jed writes for the
// same source and part, and never written over a file; a .jed opened in the
// window giving its equations to the editor and its image to the list.

#include "helpers.h"

#include "tests/cli/process.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/gal/fusegrid.h"
#include "ui/logic/gal/galpanel.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QUndoStack>

namespace {

// Y = A·B on pin 19; Z = A + B + C on pin 18, whose complement /A·/B·/C is
// the one term: active low.
const char* const kSource = "GAL16V8\n"
                            "GALTAB\n"
                            "\n"
                            "NC A  B  C  NC NC NC NC NC GND\n"
                            "NC NC NC NC NC NC NC Z  Y  VCC\n"
                            "\n"
                            "Y = A * B\n"
                            "Z = A + B + C\n"
                            "\n"
                            "DESCRIPTION\n"
                            "teste da aba GAL\n";

class GalTest : public FormTest {
protected:
  static void Activate(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
  }

  TLogicWindow* OpenLogic() {
    Activate(&form);
    QTest::keyClick(&form, Qt::Key_L, Qt::ControlModifier);
    auto* window = form.findChild<TLogicWindow*>();
    if (!window) {
      ADD_FAILURE() << "no logic window";
      return nullptr;
    }
    Activate(window);
    return window;
  }

  // The text typed over, read, and the GAL tab shown with its fit ready.
  TGalPanel* Fitted(TLogicWindow* window, const char* text) {
    window->Editor()->setPlainText(QString::fromUtf8(text));
    window->CheckNow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_6, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Gal()->Ready(); }, 20000));
    return window->Gal();
  }

  QStringList ReportRow(TGalPanel* gal, int row) {
    QStringList cells;
    for (int c = 0; c < gal->Report()->columnCount(); ++c)
      cells << gal->Report()->item(row, c)->text();
    return cells;
  }

  TempFolder folder;
};

TEST_F(GalTest, CtrlSixShowsTheGalTabWithTheKeyboardInIt) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  QTabWidget* panels = window->Panels();
  ASSERT_EQ(panels->count(), 6);
  EXPECT_EQ(panels->tabText(5), "GAL");
  EXPECT_EQ(panels->tabToolTip(5),
            QKeySequence(Qt::CTRL | Qt::Key_6).toString(QKeySequence::NativeText));
  QTest::keyClick(window->Editor(), Qt::Key_6, Qt::ControlModifier);
  EXPECT_EQ(panels->currentWidget(), window->Gal());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Gal()->Ready(); }, 20000));
  EXPECT_TRUE(window->Gal()->isAncestorOf(QApplication::focusWidget()));
  EXPECT_EQ(window->Editor()->toPlainText(), QString()); // no key typed into it
  EXPECT_NE(window->Gal()->Message(), QString());        // nothing to fit yet, and why
  EXPECT_EQ(window->Gal()->ExportButton()->toolTip(),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J).toString(QKeySequence::NativeText));
}

// By hand, GAL16V8 simple mode (no enable, no feedback, no register): pin 19
// is OLMC 0 on rows 0-7, pin 18 OLMC 1 on rows 8-15, 8 terms each; pin 2
// feeds columns 0/1, pin 3 columns 4/5, pin 4 columns 8/9; a literal's fuse
// is 0, the rest of a used row 1; XOR(0) = 1 (pin 19 high), XOR(1) = 0;
// SYN (2192) = 1, AC0 (2193) = 0; a row left unused has its PT fuse off.
TEST_F(GalTest, ReportAndFuseGridOfASmallDesignAsWorkedByHand) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  TGalPanel* gal = Fitted(window, kSource);
  ASSERT_EQ(gal->Message(), QString()) << gal->Notes().toStdString();
  ASSERT_EQ(gal->Report()->rowCount(), 2);
  EXPECT_EQ(ReportRow(gal, 0),
            (QStringList{"19", "Y", "1 de 8", "ativa alta", "saída", ""}));
  EXPECT_EQ(ReportRow(gal, 1),
            (QStringList{"18", "Z", "1 de 8", "ativa baixa", "saída", ""}));
  EXPECT_TRUE(gal->Summary().startsWith(QStringLiteral("GAL16V8, modo simples"))) << gal->Summary().toStdString();

  const TFuseGridModel& grid = gal->Grid()->Model();
  ASSERT_EQ(grid.columns, 32);
  ASSERT_EQ(grid.rows.size(), 64u);
  EXPECT_EQ(grid.rows[0].block, "19 Y");
  EXPECT_EQ(grid.rows[8].block, "18 Z");
  EXPECT_EQ(grid.rows[9].block, "");
  EXPECT_EQ(grid.columnInfo[4].pin, 3);
  EXPECT_FALSE(grid.columnInfo[4].complement);
  EXPECT_EQ(grid.columnInfo[9].pin, 4);
  EXPECT_TRUE(grid.columnInfo[9].complement);
  EXPECT_EQ(grid.columnInfo[9].name, "C");
  struct Cell {
    int row, column;
    bool set;
  };
  const Cell cells[] = {
      {0, 0, false}, {0, 1, true}, {0, 4, false}, {0, 5, true}, {0, 8, true}, {0, 9, true}, {0, 31, true},
      {8, 0, true},  {8, 1, false}, {8, 5, false}, {8, 9, false}, {8, 8, true},
  };
  for (const Cell& cell : cells)
    EXPECT_EQ(grid.Set(static_cast<std::size_t>(cell.row), cell.column), cell.set) << cell.row << "," << cell.column;
  EXPECT_EQ(grid.FuseNumber(8, 9), 8 * 32 + 9);
  EXPECT_FALSE(grid.rows[0].disabled);
  EXPECT_TRUE(grid.rows[1].disabled);
  EXPECT_FALSE(grid.rows[8].disabled);
  EXPECT_EQ(grid.fuses[2048], 1);
  EXPECT_EQ(grid.fuses[2049], 0);
  EXPECT_EQ(grid.fuses[2192], 1);
  EXPECT_EQ(grid.fuses[2193], 0);
  EXPECT_TRUE(gal->Grid()->CellText(8, 9).startsWith(QStringLiteral("Fusível 265 = 0")));

  // A text with faults: the last fit stays, said so.
  window->Editor()->setPlainText(QString::fromUtf8(kSource).replace(QStringLiteral("A * B"), QStringLiteral("A * (")));
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked() && gal->Ready(); }, 20000));
  EXPECT_EQ(gal->Grid()->Model().rows.size(), 64u);
  EXPECT_EQ(gal->Report()->rowCount(), 2);
  EXPECT_TRUE(gal->Summary().startsWith(QStringLiteral("GAL16V8, modo simples"))) << gal->Summary().toStdString();
  EXPECT_TRUE(gal->Notes().contains(QStringLiteral("último texto lido sem falhas"))) << gal->Notes().toStdString();
}

// The chooser takes a part as the chip row does: a piece of any maker's name,
// then Enter. A GAL22V10's grid, by hand from its layout: AR on row 0, pin 23's
// block from row 1 (its OE row) to 9, ..., pin 14's rows 122-130, SP on row
// 131; 44 columns, pin 1 on columns 0/1 and pin 13 on 42/43.
TEST_F(GalTest, TheChooserTakesAPartByAnyNameAndTheGridFollowsIt) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  TGalPanel* gal = Fitted(window, "ADDRESS A B C\nDATA Y Z\nY = A * B\nZ = A + C\n");
  ASSERT_EQ(gal->Part(), "GAL16V8");
  EXPECT_EQ(gal->Notes(), QString());
  QComboBox* chooser = gal->PartChooser();
  chooser->setFocus();
  chooser->lineEdit()->selectAll();
  QTest::keyClicks(chooser->lineEdit(), "atf22");
  QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(gal->Part(), "ATF22V10C");
  ASSERT_TRUE(QTest::qWaitFor([&] { return gal->Ready(); }, 20000));
  ASSERT_EQ(gal->Message(), QString()) << gal->Notes().toStdString();
  EXPECT_TRUE(gal->Summary().startsWith(QStringLiteral("GAL22V10: 2 saídas"))) << gal->Summary().toStdString();
  const TFuseGridModel& grid = gal->Grid()->Model();
  ASSERT_EQ(grid.columns, 44);
  ASSERT_EQ(grid.rows.size(), 132u);
  EXPECT_EQ(grid.rows[0].block, "AR");
  EXPECT_TRUE(grid.rows[1].block.startsWith(QStringLiteral("23")));
  EXPECT_TRUE(grid.rows[1].enable);
  EXPECT_FALSE(grid.rows[2].enable);
  EXPECT_TRUE(grid.rows[122].block.startsWith(QStringLiteral("14")));
  EXPECT_EQ(grid.rows[131].block, "SP");
  EXPECT_EQ(grid.rows[131].arrayRow, 131);
  EXPECT_EQ(grid.columnInfo[1].pin, 1);
  EXPECT_TRUE(grid.columnInfo[1].complement);
  EXPECT_EQ(grid.columnInfo[42].pin, 13);

  // A name of no GAL: told, the part kept.
  chooser->lineEdit()->selectAll();
  QTest::keyClicks(chooser->lineEdit(), "27C256");
  QTest::keyClick(chooser->lineEdit(), Qt::Key_Return);
  EXPECT_EQ(gal->Part(), "ATF22V10C");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("GAL desconhecido: 27C256."))) << dialogs.messages[0].toStdString();
}

// Ten outputs: more than a PROM's byte (the editor's own reading lists that
// as a fault), all ten in a GAL22V10.
TEST_F(GalTest, TenOutputsFitAGal22V10ThoughAPromTakesEight) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  window->Gal()->ChoosePart(QStringLiteral("GAL22V10"));
  TGalPanel* gal = Fitted(window, "GAL22V10\nTEN\n\n"
                                  "NC A  B  C  D  NC NC NC NC NC NC GND\n"
                                  "NC O0 O1 O2 O3 O4 O5 O6 O7 O8 O9 VCC\n\n"
                                  "O0 = A\nO1 = B\nO2 = C\nO3 = D\nO4 = A * B\nO5 = B * C\n"
                                  "O6 = C * D\nO7 = A + D\nO8 = /A\nO9 = /B\n\nDESCRIPTION\n");
  ASSERT_EQ(gal->Message(), QString()) << gal->Notes().toStdString();
  ASSERT_EQ(gal->Report()->rowCount(), 10);
  EXPECT_FALSE(gal->Notes().contains(QStringLiteral("A fonte é para"))) << gal->Notes().toStdString();
  // Pins as the source numbers them, highest first: O9 on 23 (8 terms) ... O0 on 14.
  EXPECT_EQ(ReportRow(gal, 0).mid(0, 3), (QStringList{"23", "O9", "1 de 8"}));
  EXPECT_EQ(ReportRow(gal, 4).mid(0, 3), (QStringList{"19", "O5", "1 de 16"}));
  EXPECT_EQ(ReportRow(gal, 9).mid(0, 3), (QStringList{"14", "O0", "1 de 8"}));
  EXPECT_TRUE(gal->Summary().startsWith(QStringLiteral("GAL22V10: 10 saídas, 10 de 120 termos"))) << gal->Summary().toStdString();
  // Pin 23's block: its OE row 1 always true (all open), its term on row 2,
  // rows 3-9 unused, all linked: never true, as the AR row 0.
  const TFuseGridModel& grid = gal->Grid()->Model();
  ASSERT_EQ(grid.rows.size(), 132u);
  for (const int row : {0, 3, 9}) EXPECT_TRUE(grid.rows[static_cast<std::size_t>(row)].never) << row;
  for (const int row : {1, 2}) EXPECT_FALSE(grid.rows[static_cast<std::size_t>(row)].never) << row;
  for (int column = 0; column < 44; ++column) EXPECT_TRUE(grid.Set(1, column)) << column;
}

// A PROM dump in the list reaches a GAL through the editor: Equações da
// lista writes its equations, which the tab fits. By hand, the eight words
// 84 89 80 89 8C 81 8A 83: D0 = A0, D1 = A1·A2, D2 = /A0·/A1, D3 = A0 xor A2
// (2 terms), D7 = 1, D4-D6 = 0.
TEST_F(GalTest, AnImageInTheListIsFittedThroughItsEquations) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  List()->addItem(QStringLiteral("848980898C818A83"));
  form.Workbench().itemsChanged();
  window->Equations();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Running(); }, 60000));
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  QTest::keyClick(window->Editor(), Qt::Key_6, Qt::ControlModifier);
  TGalPanel* gal = window->Gal();
  ASSERT_TRUE(QTest::qWaitFor([&] { return gal->Ready(); }, 20000));
  ASSERT_EQ(gal->Message(), QString()) << gal->Notes().toStdString() << window->Editor()->toPlainText().toStdString();
  QStringList terms;
  for (int row = 0; row < gal->Report()->rowCount(); ++row)
    terms << ReportRow(gal, row)[1] + QLatin1Char('=') + ReportRow(gal, row)[2].section(QLatin1Char(' '), 0, 0);
  terms.sort();
  EXPECT_EQ(terms.filter(QRegularExpression(QStringLiteral("^D[0-3]="))),
            (QStringList{"D0=1", "D1=1", "D2=1", "D3=2"}));
}

// A CUPL source for a GAL22V10 fitted into the GAL16V8 chosen: said so.
TEST_F(GalTest, ASourceForAnotherGalIsSaidSo) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  TGalPanel* gal = Fitted(window, "Name outro; Device g22v10;\nPIN 2 = A; PIN 3 = B; PIN 23 = Y;\nY = A & B;\n");
  EXPECT_EQ(gal->Part(), "GAL16V8");
  EXPECT_TRUE(gal->Notes().contains(QStringLiteral("A fonte é para o GAL22V10"))) << gal->Notes().toStdString();
}

// What does not fit says so per pin, and leaves no map to export.
TEST_F(GalTest, ADesignThatDoesNotFitNamesThePinAndWritesNothing) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  // Y, the parity of 4 inputs, has 8 terms either way; with an enable it has 7 rows left.
  TGalPanel* gal = Fitted(window, "GAL16V8\nPARIDADE\n\n"
                                  "NC A  B  C  D  NC NC NC NC GND\n"
                                  "NC NC NC NC NC NC NC NC Y  VCC\n\n"
                                  "Y = A * B * C * D + A * B * /C * /D + A * /B * C * /D + A * /B * /C * D +\n"
                                  "    /A * B * C * /D + /A * B * /C * D + /A * /B * C * D + /A * /B * /C * /D\n"
                                  "Y.E = A\n\n"
                                  "DESCRIPTION\n");
  ASSERT_GE(gal->Report()->rowCount(), 1);
  EXPECT_EQ(gal->Report()->item(0, 0)->text(), "19");
  // By hand: the parity of 4 inputs has 8 terms in both polarities; beside its enable the pin has 7.
  const QString fault = gal->Report()->item(0, 5)->text();
  EXPECT_TRUE(fault.contains(QStringLiteral("8 termos")) && fault.contains(QStringLiteral("7")))
      << fault.toStdString();
  EXPECT_NE(gal->Message(), QString());
  EXPECT_TRUE(gal->Summary().startsWith(QStringLiteral("Não cabe"))) << gal->Summary().toStdString();
  dialogs.savePath = folder.File("paridade.jed");
  gal->Export();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("nenhum arquivo foi gravado")));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "paridade.jed"));
}

// The tab's .jed is prombin-cli jed's for the same source and part, byte
// for byte; a second export to the same name leaves the first file as it was.
TEST_F(GalTest, ExportWritesWhatTheCommandLineWritesAndNeverReplacesAFile) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  TGalPanel* gal = Fitted(window, kSource);
  ASSERT_EQ(gal->Message(), QString());
  const QString path = folder.File("tab.jed");
  dialogs.savePath = path;
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_J, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(dialogs.messages, QStringList{QStringLiteral("Arquivo salvo em:\r") + QDir::toNativeSeparators(path)});
  EXPECT_EQ(dialogs.proposedNames, QStringList{"logica.jed"});

  prombin::test::WriteAll(folder.path() / "design.pld", kSource);
  prombin::test::TProcessIo io;
  io.folder = folder.path();
  const prombin::test::TRun run =
      prombin::test::RunProgram(PROMBIN_CLI_PATH, {"jed", "design.pld", "--part", "GAL16V8", "-o", "cli.jed"}, io);
  ASSERT_EQ(run.code, 0) << run.err;
  const auto written = ReadBytes(folder.path() / "tab.jed");
  EXPECT_EQ(written, ReadBytes(folder.path() / "cli.jed"));
  ASSERT_GT(written.size(), 100u);

  // The same name again: refused, the file untouched, even for another design.
  window->Editor()->setPlainText(QString::fromUtf8(kSource).replace(QStringLiteral("Y = A * B"), QStringLiteral("Y = A")));
  dialogs.messages.clear();
  gal->Export();
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Este arquivo já existe.\rEscolha outro nome.")});
  EXPECT_EQ(ReadBytes(folder.path() / "tab.jed"), written);
}

// A GAL16V8 map written by hand (simple mode, XOR(0) = 1, AC1(0) = 0 and the
// other OLMCs' AC1 = 1, so only pin 19 is an output; SYN = 1, AC0 = 0):
// pin 19 = pin 2 · pin 3 · /pin 4 on row 0 (columns 0, 4 and 9 linked), the other rows
// all linked (never true) with their PT fuses off but row 0's; C stated wrong.
std::string HandMap(bool crlf) {
  std::string fuses(2194, '0');
  for (int c = 0; c < 32; ++c)
    if (c != 0 && c != 4 && c != 9) fuses[static_cast<std::size_t>(c)] = '1';
  fuses[2048] = '1';            // XOR(0): pin 19 active high
  for (int k = 1; k < 8; ++k) fuses[static_cast<std::size_t>(2120 + k)] = '1'; // AC1: pins 12-18 inputs
  fuses[2128] = '1';            // PT0
  fuses[2192] = '1';            // SYN
  const char* end = crlf ? "\r\n" : "\n";
  std::string text = std::string("\x02") + "escrito a mao" + end + "*QF2194*F0*" + end;
  for (int at = 0; at < 2194; at += 32) {
    text += "L" + std::to_string(at) + " " + fuses.substr(static_cast<std::size_t>(at), 32) + "*" + end;
  }
  text += std::string("NOTE PINS A:2 B:3 C:4 Y:19*") + end + "C1234*" + end + "\x03" + "0000";
  return text;
}

TEST_F(GalTest, OpeningAJedPutsItsEquationsInTheEditorAndItsImageInTheList) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  const QString path = folder.File("mao.jed");
  prombin::test::WriteAll(folder.path() / "mao.jed", HandMap(true));
  prombin::test::WriteAll(folder.path() / "mao.jed.copy", HandMap(true));
  const int undoBefore = form.Workbench().UndoStack()->count();
  ASSERT_TRUE(window->OpenPath(path));
  // The wrong checksum is told, not a reason to refuse the file.
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("1234"))) << dialogs.messages[0].toStdString();
  // A0 = A (pin 2), A1 = B (pin 3), A2 = C (pin 4), D0 = Y: 1 at address 3 only,
  // one item of the 8-bit target.
  ASSERT_EQ(List()->count(), 1);
  EXPECT_EQ(List()->item(0)->text(), "0000000100000000");
  EXPECT_EQ(form.Workbench().UndoStack()->count(), undoBefore + 1);
  const QString source = window->Editor()->toPlainText();
  EXPECT_TRUE(source.contains(QStringLiteral("Y"))) << source.toStdString();
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  EXPECT_EQ(window->DataNames().value(0), "Y") << source.toStdString();
  EXPECT_EQ(window->Gal()->Part(), "GAL16V8");
  EXPECT_TRUE(window->isWindowModified()); // the equations are in no file yet
  // Saving asks for a new name: the source never goes over the .jed.
  window->Save();
  EXPECT_EQ(dialogs.proposedNames, QStringList{"mao.pld"});
  EXPECT_EQ(ReadBytes(folder.path() / "mao.jed"), ReadBytes(folder.path() / "mao.jed.copy"));
}

} // namespace

namespace {

// A PAL16L8 map by hand (the GAL16V8's complex layout, every output active
// low): pin 19's OE row 0 all open (always enabled), row 1 = pin 2 · pin 3 ·
// /pin 4 (columns 0, 4, 9 linked), rows 2-7 and every other block all linked
// (never true: pins 12-18 never driven). QF2048 fits four PALs: the user is asked.
std::string PalMap() {
  std::string fuses(2048, '0');
  for (int c = 0; c < 32; ++c) {
    fuses[static_cast<std::size_t>(c)] = '1';
    if (c != 0 && c != 4 && c != 9) fuses[static_cast<std::size_t>(32 + c)] = '1';
  }
  std::string text = "\x02PAL*\nQF2048*F0*\n";
  for (int at = 0; at < 2048; at += 32)
    text += "L" + std::to_string(at) + " " + fuses.substr(static_cast<std::size_t>(at), 32) + "*\n";
  return text + "\x03";
}

TEST_F(GalTest, AMapOfSeveralPossiblePartsIsOpenedAsThePartTheUserNames) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  prombin::test::WriteAll(folder.path() / "pal.jed", PalMap());
  // Cancelled: nothing changes.
  EXPECT_FALSE(window->OpenPath(folder.File("pal.jed")));
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.offered, (QStringList{"PAL16L8", "PAL16R4", "PAL16R6", "PAL16R8"}));
  EXPECT_EQ(window->Editor()->toPlainText(), QString());
  EXPECT_EQ(List()->count(), 0);
  dialogs.choice = 0;
  ASSERT_TRUE(window->OpenPath(folder.File("pal.jed")));
  EXPECT_EQ(dialogs.messages, QStringList{});
  // A0..A2 = pins 2, 3, 4; D0 = pin 19 = NOT(A0 · A1 · /A2): 0 at address 3 only.
  ASSERT_EQ(List()->count(), 1);
  EXPECT_EQ(List()->item(0)->text(), "0101010001010101");
  EXPECT_NE(window->Editor()->toPlainText(), QString());
  EXPECT_EQ(window->Gal()->Part(), "GAL16V8"); // the GAL that replaces it
}

} // namespace
