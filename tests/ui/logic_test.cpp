// The Logic window through the real main window: Apply checked through the
// list and Generate's bytes (against hand-computed tables and the logic
// library's own image), its undo and refusals, the equations of the list and
// back, the truth table and its filter, files, and the DATA names in the Bits
// window.

#include "helpers.h"

#include "ui/bits/bitsnames.h"
#include "ui/bits/bitswindow.h"
#include "ui/chip/chipchoice.h"
#include "ui/chip/chiprow.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/imagejobs.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"
#include "ui/logic/states/statediagram.h"
#include "ui/logic/states/statespanel.h"
#include "ui/logic/textfile.h"
#include "ui/logic/truth/truthtable.h"
#include "ui/logic/vectors/steppingpanel.h"
#include "ui/logic/vectors/timingdiagram.h"
#include "ui/logic/vectors/vectorspanel.h"

#include "catalogue/catalogue.h"
#include "logic/logic.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>
#include <QTabWidget>
#include <QUndoStack>

#include <algorithm>
#include <functional>

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

using Bytes = std::vector<unsigned char>;

class LogicTest : public FormTest {
protected:
  // Under offscreen a window that was active a moment ago is not made active again by itself.
  static void Activate(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
  }

  // Ctrl+L in the main window; the logic window, active.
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

  // The text typed over, then checked as the pause in typing would check it.
  void Write(TLogicWindow* window, const char* text) {
    window->Editor()->setPlainText(QString::fromUtf8(text));
    window->CheckNow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  }

  QStringList Faults(TLogicWindow* window) {
    QStringList faults;
    auto* list = window->findChild<QListWidget*>(QStringLiteral("Falhas"));
    for (int row = 0; row < list->count(); ++row) faults << list->item(row)->text();
    return faults;
  }

  QStringList Items() {
    QStringList items;
    for (int row = 0; row < List()->count(); ++row) items << List()->item(row)->text();
    return items;
  }

  void Target(bool eightBits) {
    Control<QAbstractButton>(eightBits ? "RB8B" : "RB4B")->setChecked(true);
  }

  void Chip(const char* part, std::optional<std::uint8_t> blank = std::nullopt) {
    form.ChipRow().Take(QString::fromLatin1(part));
    ASSERT_TRUE(form.Chip().Device() != nullptr) << part;
    if (blank) form.Chip().SetBlank(blank);
  }

  Bytes Generated() {
    const QString path = folder.File(("out" + std::to_string(++saves) + ".bin").c_str());
    dialogs.savePath = path;
    form.Timer1Timer(); // the button follows the list on the tick
    Control<QAbstractButton>("btngerabin")->click();
    // Its "saved" message is no message of the window under test.
    if (!dialogs.messages.isEmpty() &&
        dialogs.messages.last().startsWith(QStringLiteral("Arquivo salvo")))
      dialogs.messages.removeLast();
    return ReadBytes(path.toStdString());
  }

  // The logic library's own image of a text, under the chip chosen.
  Bytes LibraryImage(const char* text) {
    const auto shape = ChipShape(form.Chip().Device(), form.Chip().Blank());
    const prombin::logic::TReadResult read =
        prombin::logic::ReadLogic(text, shape, [](std::string_view) { return std::nullopt; });
    EXPECT_TRUE(read.ok) << read.fault.message;
    const prombin::logic::TImageResult image = prombin::logic::BuildImage(read.logic, std::nullopt);
    EXPECT_TRUE(image.ok);
    return {image.image.begin(), image.image.end()};
  }

  bool WaitEquations(TLogicWindow* window) {
    return QTest::qWaitFor([&] { return !window->Running(); }, 60000);
  }

  QUndoStack* Undo() { return form.Workbench().UndoStack(); }

  TempFolder folder;
  int saves = 0;
};

// Y0 = A0, Y1 = A1·A2, Y2 low where A0+A1, Y3 = A0⊕A2, Y7 = 1, the rest 0.
const char* const kSmall = "; a hand-checked table\n"
                           "ADDRESS A0 A1 A2\n"
                           "DATA Y0 Y1 Y2 Y3 Y4 Y5 Y6 Y7\n"
                           "Y0 = A0\n"
                           "Y1 = A1 & A2          ; CUPL's AND\n"
                           "/Y2 = A0 +\n"
                           "      A1\n"
                           "Y3 = A0 $ A2\n"
                           "Y4 = 0\nY5 = 0\nY6 = 0\n"
                           "Y7 = 1\n";
const Bytes kSmallBytes{0x84, 0x89, 0x80, 0x89, 0x8C, 0x81, 0x8A, 0x83};

TEST_F(LogicTest, CtrlLOpensOnceEscapeHidesAndTheTextStays) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle().remove(QStringLiteral("[*]")), QStringLiteral("Lógica"));
  for (QWidget* control : window->findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    EXPECT_FALSE(control->accessibleName().isEmpty()) << name.toStdString();
  }
  EXPECT_TRUE(window->Editor()->font().fixedPitch() ||
              QFontInfo(window->Editor()->font()).fixedPitch());
  window->Editor()->setPlainText(QStringLiteral("D0 = A0"));
  QTest::keyClick(window->Editor(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(OpenLogic(), window);
  EXPECT_EQ(form.findChildren<TLogicWindow*>().size(), 1);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("D0 = A0"));
}

struct ApplyCase {
  const char* name;
  const char* chip; // none: nullptr
  bool eightBits;
  const char* text;
  QStringList items;                      // empty: not checked
  std::function<unsigned(unsigned)> byte; // the image by hand, address by address
  unsigned size;
};

TEST_F(LogicTest, ApplyReplacesTheListWithTheImageUnderTheTarget) {
  const std::vector<ApplyCase> cases{
      {"8 bytes, 8-bit target",
       nullptr,
       true,
       kSmall,
       {"848980898C818A83"},
       [](unsigned a) { return unsigned(kSmallBytes[a]); },
       8},
      {"8 bytes, 4-bit target",
       nullptr,
       false,
       kSmall,
       {"84898089", "8C818A83"},
       [](unsigned a) { return unsigned(kSmallBytes[a]); },
       8},
      // Bits without equations take the chip's blank 0; names from the chip.
      {"82S123, two equations",
       "82S123",
       true,
       "CHIP 82S123\nD0 = A4\n!D1 = A0 & A1\n",
       {},
       [](unsigned a) { return (a >> 4 & 1) | unsigned((a & 3) != 3) << 1; },
       32},
      // A 4-bit part: a word in each byte's low half; a field decodes A7..A4.
      {"82S129, field",
       "82S129",
       true,
       "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7\nDATA O0 O1 O2 O3\nFIELD hi = [A7..A4]\n"
       "O0 = hi:C0\nO3 = 1\nO1 = 0\nO2 = A0 # A7\n",
       {},
       [](unsigned a) { return 8u | unsigned((a >> 4) == 0xC) | unsigned((a & 1) || a >> 7) << 2; },
       256},
  };
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  for (const ApplyCase& test : cases) {
    SCOPED_TRACE(test.name);
    form.Chip().Choose(nullptr);
    if (test.chip) Chip(test.chip);
    Target(test.eightBits);
    form.Workbench().Append(QStringLiteral("0123")); // replaced, whatever it held
    Write(window, test.text);
    EXPECT_EQ(Faults(window), QStringList{});
    window->Apply();
    EXPECT_EQ(dialogs.messages, QStringList{});
    if (!test.items.isEmpty()) {
      EXPECT_EQ(Items(), test.items);
    }
    Bytes expected(test.size);
    for (unsigned a = 0; a < test.size; ++a) expected[a] = static_cast<unsigned char>(test.byte(a));
    EXPECT_EQ(Generated(), expected);
    EXPECT_EQ(LibraryImage(test.text), expected);
    EXPECT_EQ(Undo()->undoText(), QStringLiteral("aplicar lógica"));
    dialogs.messages.clear();
  }
}

TEST_F(LogicTest, OneUndoRestoresTheListAndItsSelection) {
  const QStringList before{"0011223344556677", "ZZ", "8899AABBCCDDEEFF", "01234567"};
  for (const QString& item : before) form.Workbench().Append(item);
  List()->setCurrentRow(2);
  const int steps = Undo()->count();
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, kSmall);
  QTest::keyClick(window->Editor(), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(Items(), QStringList{"848980898C818A83"});
  EXPECT_EQ(Undo()->count(), steps + 1);
  form.Workbench().actDesfazerExecute();
  EXPECT_EQ(Items(), before);
  EXPECT_EQ(form.Workbench().SelectedRow(), 2);
  form.Workbench().actRefazerExecute();
  EXPECT_EQ(Items(), QStringList{"848980898C818A83"});
  // The editor's text stays as it was through the list's undo.
  EXPECT_EQ(window->Editor()->toPlainText(), QString::fromUtf8(kSmall));
}

struct RefusalCase {
  const char* name;
  const char* chip;
  std::optional<std::uint8_t> blank;
  const char* text;
  QStringList faults; // listed under the editor
  QString message;    // Apply's message
};

TEST_F(LogicTest, FaultsAndMissingBlanksRefuseApplyAndLeaveTheList) {
  const std::vector<RefusalCase> cases{
      {"unknown name",
       nullptr,
       std::nullopt,
       "ADDRESS A0 A1\nD0 = A0 * XYZ\n",
       {"linha 2, coluna 11: nome desconhecido: XYZ"},
       "A descrição tem falhas; a lista não foi alterada.\r"
       "linha 2, coluna 11: nome desconhecido: XYZ"},
      {"CHIP names another part",
       "82S123",
       std::nullopt,
       "; for the board\nCHIP  74S474\nD0 = A0\n",
       {"linha 2, coluna 7: o chip escolhido é o 82S123, não o 74S474"},
       "A descrição tem falhas; a lista não foi alterada.\r"
       "linha 2, coluna 7: o chip escolhido é o 82S123, não o 74S474"},
      {"CHIP without a chip chosen",
       nullptr,
       std::nullopt,
       "CHIP 82S123\nD0 = A0\n",
       {"linha 1, coluna 6: o 82S123 não é o chip escolhido (nenhum); escolha-o na linha do chip"},
       "A descrição tem falhas; a lista não foi alterada.\r"
       "linha 1, coluna 6: o 82S123 não é o chip escolhido (nenhum); escolha-o na linha do chip"},
      {"blank unknown",
       "74S474",
       std::nullopt,
       "DATA a b c d e f g h\na = A0\nc = 1\nd=0\ne=0\nf=0\ng=0\n",
       {},
       "Os bits b, h não têm equação e tomam o branco do chip, e o valor de branco do 74S474 não "
       "é conhecido.\rEscolha 00 ou FF em \"Branco:\"; a lista não foi alterada."},
      {"no chip, one open bit",
       nullptr,
       std::nullopt,
       "ADDRESS A0 A1 A2\nD0=1\nD1=1\nD2=1\nD3=1\nD4=1\nD5=1\nD6=1\n",
       {},
       "O bit D7 não tem equação e toma o branco do chip, mas nenhum chip foi escolhido.\r"
       "Escolha o chip na linha do chip ou escreva uma equação para cada bit; a lista não foi "
       "alterada."},
  };
  const QStringList before{"0011223344556677"};
  form.Workbench().Append(before.first());
  const int steps = Undo()->count();
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  for (const RefusalCase& test : cases) {
    SCOPED_TRACE(test.name);
    form.Chip().Choose(nullptr);
    if (test.chip) Chip(test.chip, test.blank);
    Write(window, test.text);
    EXPECT_EQ(Faults(window), test.faults);
    dialogs.messages.clear();
    QTest::keyClick(window->Editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(dialogs.messages, QStringList{test.message});
    EXPECT_EQ(Items(), before);
    EXPECT_EQ(Undo()->count(), steps);
  }
  // The blank said in the chip row: the open bits b and h take it.
  Chip("74S474", 0xFF);
  Write(window, cases[3].text);
  dialogs.messages.clear();
  window->Apply();
  EXPECT_EQ(dialogs.messages, QStringList{});
  const Bytes image = Generated();
  ASSERT_EQ(image.size(), 512u);
  for (unsigned a : {0u, 1u, 510u, 511u}) EXPECT_EQ(image[a], 0x86 | (a & 1)) << a;
}

TEST_F(LogicTest, ClickingAFaultPutsTheCursorThereAndMarksItsLine) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, "ADDRESS A0 A1\nD0 = A0\nD1 = A1 /* é \xF0\x9F\x98\x80 */ * XYZ\n");
  auto* faults = window->findChild<QListWidget*>(QStringLiteral("Falhas"));
  ASSERT_EQ(faults->count(), 1);
  EXPECT_EQ(faults->item(0)->text(), QStringLiteral("linha 3, coluna 21: nome desconhecido: XYZ"));
  const QList<QTextEdit::ExtraSelection> marks = window->Editor()->extraSelections();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks.first().cursor.blockNumber(), 2);
  QTest::mouseClick(faults->viewport(), Qt::LeftButton, {},
                    faults->visualItemRect(faults->item(0)).center());
  const QTextCursor cursor = window->Editor()->textCursor();
  EXPECT_EQ(cursor.blockNumber(), 2);
  // Columns count characters: "é" is one (two bytes), the emoji one (four
  // bytes, two UTF-16 units in the editor).
  EXPECT_EQ(cursor.positionInBlock(), 21);
  // Mended: the faults and the mark go.
  Write(window, "ADDRESS A0 A1\nD0 = A0\n");
  EXPECT_EQ(Faults(window), QStringList{});
  EXPECT_TRUE(window->Editor()->extraSelections().isEmpty());
}

// Each fault of the text its own row and its own marked line, in text order,
// the CHIP line's among them.
TEST_F(LogicTest, EveryFaultIsListedAndItsLineMarked) {
  Chip("82S123");
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, "ADDRESS A0 A1 A2 A3 A4\nDATA X Y Z\nX = A0 @ A1\nCHIP 74S474\nY = A1\n"
                "Z = XYZ\n");
  EXPECT_EQ(Faults(window),
            (QStringList{"linha 3, coluna 8: caractere inesperado: '@'",
                         "linha 4, coluna 6: o chip escolhido é o 82S123, não o 74S474",
                         "linha 6, coluna 5: nome desconhecido: XYZ"}));
  std::vector<int> marked;
  for (const QTextEdit::ExtraSelection& mark : window->Editor()->extraSelections())
    marked.push_back(mark.cursor.blockNumber());
  std::sort(marked.begin(), marked.end());
  EXPECT_EQ(marked, (std::vector<int>{2, 3, 5}));
  auto* faults = window->findChild<QListWidget*>(QStringLiteral("Falhas"));
  QTest::mouseClick(faults->viewport(), Qt::LeftButton, {},
                    faults->visualItemRect(faults->item(2)).center());
  EXPECT_EQ(window->Editor()->textCursor().blockNumber(), 5);
  EXPECT_EQ(window->Editor()->textCursor().positionInBlock(), 4);
}

struct RoundTripCase {
  const char* name;
  const char* chip;
  const char* names; // the editor's text before: its names are kept
  Bytes image;
  const char* expectedLine; // a line the equations must hold
};

TEST_F(LogicTest, EquationsOfTheListApplyBackToTheSameBytes) {
  Bytes random(64);
  std::mt19937 generator(20);
  for (auto& byte : random) byte = static_cast<unsigned char>(generator());
  Bytes decoder(32);
  for (unsigned a = 0; a < 32; ++a)
    decoder[a] = static_cast<unsigned char>(0xFC | ((a >> 3) != 0 ? 1 : 0) | ((a >> 3) != 3) << 1);
  const std::vector<RoundTripCase> cases{
      {"decoder with its names", "82S123",
       "ADDRESS A0 A1 A2 SEL0 SEL1\nDATA nROM nIO x2 x3 x4 x5 x6 x7\nD0 = A0 ; not read\n", decoder,
       "ADDRESS A0 A1 A2 SEL0 SEL1"},
      {"random, no chip", nullptr, "", random, "ADDRESS A0 A1 A2 A3 A4 A5"},
      {"all zero", nullptr, "", Bytes(16, 0), "D7 = 0"},
      // Written in CUPL's operators: the equations come back in them.
      {"CUPL names", nullptr, "ADDRESS a b c d\nDATA q0 q1 q2 q3 q4 q5 q6 q7\nq0 = a & !b;\n",
       Bytes(random.begin(), random.begin() + 16), " & !"},
      // A sequencer's own text: its .d lines beside their state lines, a state field.
      {"a sequencer's names", nullptr,
       "ADDRESS s0 s1 car\nDATA s0.d s1.d busy\nFIELD st = [s1..0]\n"
       "SEQUENCE st { PRESENT 0 NEXT 1; PRESENT 1 NEXT 0; }\n",
       Bytes(random.begin(), random.begin() + 8), "DATA s0.d s1.d busy D3"},
  };
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  for (const RoundTripCase& test : cases) {
    SCOPED_TRACE(test.name);
    form.Chip().Choose(nullptr);
    if (test.chip) Chip(test.chip);
    List()->clear();
    QString item;
    for (unsigned char byte : test.image) {
      item += QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
      if (item.size() == 16) {
        form.Workbench().Append(item);
        item.clear();
      }
    }
    const Bytes before = Generated();
    ASSERT_EQ(before, test.image);
    window->Editor()->setPlainText(QString::fromUtf8(test.names));
    QTest::keyClick(window->Editor(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(WaitEquations(window));
    const QString equations = window->Editor()->toPlainText();
    EXPECT_TRUE(equations.contains(QLatin1String(test.expectedLine))) << equations.toStdString();
    // The editor's own undo takes the equations back.
    window->Editor()->undo();
    EXPECT_EQ(window->Editor()->toPlainText(), QString::fromUtf8(test.names));
    List()->clear(); // Apply must bring every byte back
    Write(window, equations.toUtf8().constData());
    EXPECT_EQ(Faults(window), QStringList{});
    window->Apply();
    EXPECT_EQ(dialogs.messages, QStringList{});
    EXPECT_EQ(Generated(), before);
  }
}

// Names that do not read are said, never dropped without a word.
TEST_F(LogicTest, EquationsSayWhyTheTextsNamesAreNotTaken) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  form.Workbench().Append(QStringLiteral("0001020304050607"));
  window->Editor()->setPlainText(QStringLiteral("ADDRESS A0\nDATA D0\nFIELD f = [Q]\n"));
  QTest::keyClick(window->Editor(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_TRUE(WaitEquations(window));
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Estado"))->text(),
            QStringLiteral("Equações da lista escritas (Ctrl+Z as desfaz). Os nomes do texto não se "
                           "leem (linha 3, coluna 12: nome desconhecido: Q): A0… e D0… em seu lugar."));
  EXPECT_TRUE(window->Editor()->toPlainText().startsWith(QStringLiteral("ADDRESS A0 A1 A2\n")));
}

TEST_F(LogicTest, EquationsOfAListGenerateRefusesGiveGeneratesMessage) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  window->Editor()->setPlainText(QStringLiteral("kept"));
  // An item that is not hex: Generate's error, word for word.
  form.Workbench().Append(QStringLiteral("00112233445566ZZ"));
  dialogs.savePath = folder.File("refused.bin");
  form.Timer1Timer();
  Control<QAbstractButton>("btngerabin")->click();
  Activate(window);
  const auto equations = [&] {
    QTest::keyClick(window->Editor(), Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
  };
  equations();
  ASSERT_EQ(dialogs.errors.size(), 2);
  EXPECT_EQ(dialogs.errors[1], dialogs.errors[0]);
  // More than the chip holds: Generate's refusal.
  List()->clear();
  for (int i = 0; i < 5; ++i) form.Workbench().Append(QStringLiteral("0011223344556677"));
  Chip("82S123");
  dialogs.messages.clear();
  form.Timer1Timer();
  Control<QAbstractButton>("btngerabin")->click();
  Activate(window);
  equations();
  ASSERT_EQ(dialogs.messages.size(), 2);
  EXPECT_EQ(dialogs.messages[1], dialogs.messages[0]);
  EXPECT_FALSE(window->Running());
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("kept"));
}

TEST_F(LogicTest, EscapeStopsALongEquationsRunAndLeavesTheText) {
  // 64 KiB of noise: far more than half a second of minimising.
  std::mt19937_64 generator(7);
  QStringList items;
  for (int i = 0; i < 8192; ++i)
    items << QString::number(generator(), 16).toUpper().rightJustified(16, QLatin1Char('0'));
  QApplication::clipboard()->setText(items.join(QLatin1Char('\n')));
  form.Workbench().actColarExecute();
  ASSERT_EQ(List()->count(), 8192);
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  window->Editor()->setPlainText(QStringLiteral("kept"));
  window->Equations();
  ASSERT_TRUE(window->Running());
  EXPECT_TRUE(window->Editor()->isReadOnly());
  auto* progress = window->findChild<QProgressBar*>(QStringLiteral("Progresso"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return progress->isVisible() || !window->Running(); }, 10000));
  ASSERT_TRUE(window->Running()) << "finished before it could be stopped";
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));
  QTest::keyClick(window->Editor(), Qt::Key_Escape);
  EXPECT_TRUE(window->isVisible()); // Esc stopped the run, not the window
  ASSERT_TRUE(WaitEquations(window));
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("kept"));
  EXPECT_FALSE(window->Editor()->isReadOnly());
  EXPECT_FALSE(progress->isVisible());
}

TEST_F(LogicTest, TruthTableRowsHeadersAndFilterCounts) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  // nCS0 low for 0-1, nCS1 low for 6-7; RD where A0.
  Write(window, "ADDRESS A0 A1 A2\nDATA nCS0 nCS1 RD D3 D4 D5 D6 D7\nFIELD sel = [A2..A1]\n"
                "/nCS0 = /A2 * /A1\n/nCS1 = A2 * A1\nRD = A0\n"
                "D3 = 0\nD4 = 0\nD5 = 0\nD6 = 0\nD7 = 0\n");
  window->Apply();
  TTruthTable* table = window->Table();
  EXPECT_EQ(table->Headers(), (QStringList{"End.", "A2", "A1", "A0", "D7", "D6", "D5", "D4", "D3",
                                           "RD", "/nCS1", "/nCS0"}));
  ASSERT_EQ(table->RowCount(), 8);
  const QStringList row5{"5", "1", "0", "1", "0", "0", "0", "0", "0", "1", "1", "1"};
  for (int column = 0; column < row5.size(); ++column)
    EXPECT_EQ(table->Cell(5, column), row5[column]) << column;
  EXPECT_TRUE(table->Asserted(0, 11));  // /nCS0 at 0: low, asserted
  EXPECT_FALSE(table->Asserted(0, 10)); // /nCS1 at 0: high
  EXPECT_TRUE(table->Asserted(1, 9));   // RD at 1: high
  EXPECT_FALSE(table->Asserted(0, 3));  // an address line is never tinted

  auto* filter = window->findChild<QLineEdit*>(QStringLiteral("MostrarOnde"));
  auto* count = window->findChild<QLabel*>(QStringLiteral("Contagem"));
  EXPECT_EQ(count->text(), QStringLiteral("8 linhas"));
  struct FilterCase {
    const char* expression;
    std::vector<std::int64_t> addresses;
    const char* count;
  };
  const std::vector<FilterCase> filters{
      {"/nCS0", {0, 1}, "2 de 8 linhas"},
      {"/nCS0 * A0", {1}, "1 de 8 linhas"},
      {"/nCS0 + /nCS1", {0, 1, 6, 7}, "4 de 8 linhas"},
      {"RD $ A2", {1, 3, 4, 6}, "4 de 8 linhas"},
      {"D7", {}, "0 de 8 linhas"},
      {"sel:[2..4] * /A0", {2, 4}, "2 de 8 linhas"},
      {"  ", {0, 1, 2, 3, 4, 5, 6, 7}, "8 linhas"},
  };
  for (const FilterCase& test : filters) {
    SCOPED_TRACE(test.expression);
    filter->setText(QString::fromLatin1(test.expression));
    window->FilterNow();
    std::vector<std::int64_t> shown;
    for (std::int64_t row = 0; row < table->RowCount(); ++row)
      shown.push_back(table->AddressAt(row));
    EXPECT_EQ(shown, test.addresses);
    EXPECT_EQ(count->text(), QString::fromLatin1(test.count));
  }
  // A fault in the filter: told beside it, every row shown.
  filter->setText(QStringLiteral("nCS0 * XYZ"));
  window->FilterNow();
  EXPECT_EQ(table->RowCount(), 8);
  EXPECT_TRUE(count->text().startsWith(QStringLiteral("coluna 8:"))) << count->text().toStdString();
  // It follows the list: item changed, filter applied again.
  filter->setText(QStringLiteral("/nCS0"));
  window->FilterNow();
  List()->item(0)->setText(QStringLiteral("07FFFFFFFFFF0606"));
  table = window->Table();
  EXPECT_EQ(table->RowCount(), 2);
  EXPECT_EQ(table->AddressAt(0), 6);
  EXPECT_EQ(table->AddressAt(1), 7);
  EXPECT_EQ(count->text(), QStringLiteral("2 de 8 linhas"));
  // And the chip: its 32 words, the list's 8 bytes then its blank 0 (nCS0 low).
  Chip("82S123");
  table = window->Table();
  EXPECT_EQ(table->Headers()[1], QStringLiteral("A4"));
  EXPECT_EQ(table->RowCount(), 2 + 24);
  EXPECT_EQ(count->text(), QStringLiteral("26 de 32 linhas"));
  // A pair that is no hex number has no bits: "?" and never asserted.
  filter->clear();
  window->FilterNow();
  List()->item(0)->setText(QStringLiteral("ZZFFFFFFFFFF0606"));
  table = window->Table();
  const int last = static_cast<int>(table->Headers().size()) - 1;
  EXPECT_EQ(table->Cell(0, last), QStringLiteral("?"));
  EXPECT_FALSE(table->Asserted(0, last));
  EXPECT_EQ(table->Cell(1, last), QStringLiteral("1"));
}

TEST_F(LogicTest, TypingIsCheckedAfterAPause) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  QTest::keyClicks(window->Editor(), QStringLiteral("ADDRESS A0"));
  QTest::keyClick(window->Editor(), Qt::Key_Return);
  QTest::keyClicks(window->Editor(), QStringLiteral("D0 = A0 * XYZ"));
  EXPECT_FALSE(window->Checked()); // nothing read on the keys themselves
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  EXPECT_EQ(Faults(window), QStringList{"linha 2, coluna 11: nome desconhecido: XYZ"});
}

TEST_F(LogicTest, TruthTablePaintsAssertedCellsTinted) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, "ADDRESS A0 A1 A2\nDATA nCS D1 D2 D3 D4 D5 D6 D7\n/nCS = A1\n"
                "D1=0\nD2=0\nD3=0\nD4=0\nD5=0\nD6=0\nD7=0\n");
  window->Apply();
  EXPECT_EQ(dialogs.messages, QStringList{});
  TTruthTable* table = window->Table();
  const QImage picture = table->viewport()->grab().toImage();
  const auto colour = [&](std::int64_t row, int column) {
    return picture.pixelColor(table->CellRect(row, column).topLeft() + QPoint(1, 1));
  };
  const int last = table->Headers().size() - 1;
  EXPECT_EQ(table->Headers()[last], QStringLiteral("/nCS"));
  EXPECT_EQ(colour(2, last), QColor(190, 235, 190)); // A1 high: nCS low, asserted
  EXPECT_NE(colour(0, last), QColor(190, 235, 190));
}

// $INCLUDE finds its file from the folder of the text's own; a text with no
// file yet has none, and says so.
TEST_F(LogicTest, IncludedFilesComeFromTheTextsFolder) {
  { std::ofstream(folder.File("outs.h").toStdString()) << "PIN 19 = X;\n"; }
  const QString path = folder.File("main.pld");
  { std::ofstream(path.toStdString()) << "Name T;\nPIN 1 = A;\n$INCLUDE outs.h\nX = !A;\n"; }
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, "Name T;\nPIN 1 = A;\n$INCLUDE outs.h\nX = !A;\n");
  EXPECT_EQ(Faults(window).value(0),
            QStringLiteral("linha 3, coluna 1: $INCLUDE outs.h: o texto não tem nome de arquivo, e o "
                           "arquivo se acha a partir dele (salve o texto num arquivo)"));
  dialogs.openPath = path;
  QTest::keyClick(window->Editor(), Qt::Key_O, Qt::ControlModifier);
  window->CheckNow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  EXPECT_EQ(Faults(window), QStringList{});
  { std::ofstream(folder.File("outs.h").toStdString()) << "PIN 19 = X; PIN 18 = Y;\nY = A & Q;\n"; }
  Write(window, "Name T;\nPIN 1 = A;\n$INCLUDE outs.h\nX = !A;\n\n"); // read again
  EXPECT_EQ(Faults(window), QStringList{QStringLiteral("outs.h, linha 2, coluna 9: nome desconhecido: Q")});
}

TEST_F(LogicTest, SaveReplacesTheOpenedFileAndSaveAsWritesANewOne) {
  const QString path = folder.File("decoder.pld");
  { std::ofstream(path.toStdString()) << "ADDRESS A0\r\nD0 = A0\r\n"; }
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  window->Editor()->setPlainText(QStringLiteral("before"));
  dialogs.openPath = path;
  QTest::keyClick(window->Editor(), Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("ADDRESS A0\nD0 = A0\n"));
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("decoder.pld")));
  window->Editor()->undo(); // what was there before the file is not lost
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("before"));
  window->Editor()->setPlainText(QStringLiteral("ADDRESS A0\nD0 = /A0\n"));
  QTest::keyClick(window->Editor(), Qt::Key_S, Qt::ControlModifier);
  const auto text = [](const QString& file) {
    const Bytes bytes = ReadBytes(file.toStdString());
    return std::string(bytes.begin(), bytes.end());
  };
  EXPECT_EQ(text(path), "ADDRESS A0\nD0 = /A0\n");
  EXPECT_EQ(dialogs.proposedNames, QStringList{}); // no dialog for the opened file
  const QString other = folder.File("other.pld");
  dialogs.savePath = other;
  QTest::keyClick(window->Editor(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(dialogs.proposedNames, QStringList{path});
  EXPECT_EQ(text(other), "ADDRESS A0\nD0 = /A0\n");
  EXPECT_EQ(dialogs.messages, QStringList{});
  // A name that is a folder: told, nothing changed.
  const QString folderName = folder.File("sub.pld");
  std::filesystem::create_directory(folderName.toStdString());
  dialogs.savePath = folderName;
  window->SaveAs();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Não foi possível salvar")));
  EXPECT_TRUE(std::filesystem::is_directory(folderName.toStdString()));
  EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("other.pld")));
}

// Qt's own save dialog: a name that exists is replaced only after its
// question, and a name typed without a suffix is given ".pld".
TEST(LogicSaveDialog, AsksBeforeReplacingAndAddsTheSuffix) {
  TempFolder folder;
  std::ofstream(folder.path() / "old.pld") << "x";
  const QString old = folder.File("old.pld");
  struct Case {
    const char* typed;
    std::optional<QMessageBox::StandardButton> answer; // Qt's question, when it must come
    std::optional<QString> chosen;
  };
  const std::vector<Case> cases{
      {"old.pld", QMessageBox::No, std::nullopt},
      {"old.pld", QMessageBox::Yes, old},
      {"novo", std::nullopt, folder.File("novo.pld")},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.typed);
    TSystemDialogs dialogs;
    ModalDriver driver;
    bool asked = false;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_NE(name, nullptr);
      name->setText(folder.File(test.typed));
      if (test.answer) {
        driver.When<QMessageBox>([&](QMessageBox* box) {
          asked = true;
          box->button(*test.answer)->click();
          // Not replaced: the dialog stays, and is left.
          if (*test.answer == QMessageBox::No)
            driver.When<QFileDialog>([](QFileDialog* again) { again->reject(); });
        });
      }
      QTest::keyClick(name, Qt::Key_Return);
    });
    const std::optional<QString> chosen = dialogs.ExecuteSaveLogic(QStringLiteral("logica.pld"));
    EXPECT_EQ(asked, test.answer.has_value());
    ASSERT_EQ(chosen.has_value(), test.chosen.has_value());
    if (chosen) {
      EXPECT_EQ(QDir::toNativeSeparators(*chosen), *test.chosen);
    }
  }
}

#ifndef _WIN32
// No more than this many bytes may be written to any file, for root too:
// a write past it fails as a full disk would.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    oldSignal_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldSignal_);
  }

private:
  rlimit old_{};
  void (*oldSignal_)(int) = nullptr;
};
#endif

TEST_F(LogicTest, SaveThatFailsLeavesTheOpenedFileAsItWas) {
#ifdef _WIN32
  GTEST_SKIP() << "no file size limit to make a write fail";
#else
  const QString path = folder.File("decoder.pld");
  const std::string old = "ADDRESS A0\nD0 = A0\n";
  { std::ofstream(path.toStdString()) << old; }
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  dialogs.openPath = path;
  window->OpenFile();
  // Longer than the limit: the new file cannot be written whole.
  window->Editor()->setPlainText(QString(8192, QLatin1Char(';')));
  {
    FileSizeLimit limit(1024);
    window->Save();
  }
  const Bytes bytes = ReadBytes(path.toStdString());
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("Não foi possível salvar")));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), old);
  // No half-written file left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
#endif
}

TEST_F(LogicTest, APlaIsShownAsTextAndAppliedAsATable) {
  const QString path = folder.File("table.pla");
  {
    std::ofstream(path.toStdString()) << ".i 2\n.o 8\n.ilb B A\n.ob Q7 Q6 Q5 Q4 Q3 Q2 Q1 Q0\n"
                                         ".p 2\n11 10000001\n01 00000010\n.e\n";
  }
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Target(false); // four bytes: one item of the 4-bit target
  dialogs.openPath = path;
  window->OpenFile();
  EXPECT_TRUE(window->Editor()->toPlainText().startsWith(QStringLiteral(".i 2\n")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  EXPECT_EQ(Faults(window), QStringList{});
  window->Apply();
  EXPECT_EQ(dialogs.messages, QStringList{});
  // Rows read as address and data in binary; the leftmost input is the highest line.
  EXPECT_EQ(Generated(), (Bytes{0x00, 0x02, 0x00, 0x81}));
}

// Windows editors save "Unicode" as UTF-16 with a byte order mark: it opens as
// its text; a file that is no text gives one message and leaves the editor.
TEST_F(LogicTest, OpenDecodesUtf16AndRefusesWhatIsNoText) {
  const QString utf16 = folder.File("utf16.pld");
  // "ADDRESS A0\r\nD0 = /A0 ; é\r\n" in UTF-16 LE, written out by hand.
  const std::string plain = "ADDRESS A0\r\nD0 = /A0 ; ";
  std::string bytes = "\xFF\xFE";
  for (const char c : plain) bytes += {c, '\0'};
  bytes += std::string("\xE9\0\r\0\n\0", 6);
  { std::ofstream(utf16.toStdString(), std::ios::binary) << bytes; }
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  dialogs.openPath = utf16;
  window->OpenFile();
  EXPECT_EQ(dialogs.messages, QStringList{});
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("ADDRESS A0\nD0 = /A0 ; \u00E9\n"));

  const QString utf32 = folder.File("utf32.pld");
  { std::ofstream(utf32.toStdString(), std::ios::binary) << std::string("\xFF\xFE\0\0A\0\0\0", 8); }
  dialogs.openPath = utf32;
  window->OpenFile();
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_EQ(dialogs.messages[0],
            QStringLiteral("O arquivo %1 é um texto UTF-32; salve-o como UTF-8.").arg(ShownPath(utf32)));
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("ADDRESS A0\nD0 = /A0 ; \u00E9\n"));
}

TEST_F(LogicTest, BitsWindowShowsTheDataNamesOfADescriptionWithoutFaults) {
  form.Workbench().Append(QStringLiteral("0011223344556677"));
  QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
  auto* bits = form.findChild<TBitsWindow*>();
  ASSERT_TRUE(bits);
  EXPECT_FALSE(bits->DataNames()->isVisible());
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, "ADDRESS A0 A1 A2\nDATA nCS0 b1 b2 b3 b4 b5 b6 b7\n/nCS0 = A0 * BAD\n");
  EXPECT_EQ(bits->DataNames()->Names(), QStringList{});
  Write(window, "ADDRESS A0 A1 A2\nDATA nCS0 b1 b2 b3 b4 b5 b6 b7\n/nCS0 = A0\n");
  const QStringList names{"/nCS0", "b1", "b2", "b3", "b4", "b5", "b6", "b7"};
  EXPECT_EQ(bits->DataNames()->Names(), names);
  EXPECT_TRUE(bits->DataNames()->isVisible());
  // A fault later keeps the names of the last good text.
  Write(window, "DATA x\n/x = ?\n");
  EXPECT_EQ(bits->DataNames()->Names(), names);
}

TEST_F(LogicTest, BitsWindowOpenedAfterADescriptionTakesItsNames) {
  form.Workbench().Append(QStringLiteral("0011223344556677"));
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, "ADDRESS A0 A1 A2\nDATA q0 q1 q2 q3 q4 q5 q6 q7\nq0 = A0\n");
  Activate(&form);
  QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
  auto* bits = form.findChild<TBitsWindow*>();
  ASSERT_TRUE(bits);
  EXPECT_EQ(bits->DataNames()->Names(),
            (QStringList{"q0", "q1", "q2", "q3", "q4", "q5", "q6", "q7"}));
  EXPECT_TRUE(bits->DataNames()->isVisible());
}

} // namespace

namespace {

// With no chip, a CHIP line's part is offered under the editor; taking the
// offer chooses it in the chip row, one undo step that brings back the chip,
// the blank byte and the target (a 4-bit part selects the 8-bit target).
TEST_F(LogicTest, AChipLineWithNoChipOffersThePartAsOneUndoStep) {
  Target(false);
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  auto* offer = window->findChild<QPushButton*>(QStringLiteral("EscolherChip"));
  ASSERT_TRUE(offer);
  Write(window, "ADDRESS A0\nD0 = A0\n");
  EXPECT_FALSE(offer->isVisible());
  Write(window, "CHIP 82S129\nD0 = A0\n");
  EXPECT_EQ(Faults(window), QStringList{"linha 1, coluna 6: o 82S129 não é o chip escolhido "
                                        "(nenhum); escolha-o na linha do chip"});
  ASSERT_TRUE(offer->isVisible());
  EXPECT_EQ(offer->text(), QStringLiteral("&Escolher o 82S129"));
  const int steps = Undo()->count();
  QTest::keyClick(window->Editor(), Qt::Key_E, Qt::AltModifier);
  // The button shows itself pressed for a moment before it clicks.
  ASSERT_TRUE(QTest::qWaitFor([&] { return form.Chip().Device() != nullptr; }));
  EXPECT_EQ(form.Chip().Device()->part, "82S129");
  EXPECT_EQ(form.Chip().Blank(), std::optional<std::uint8_t>(0));
  EXPECT_TRUE(Control<QAbstractButton>("RB8B")->isChecked());
  EXPECT_EQ(Undo()->count(), steps + 1);
  EXPECT_EQ(Undo()->undoText(), QStringLiteral("escolher chip"));
  // Read again under the part: no fault, no offer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  EXPECT_EQ(Faults(window), QStringList{});
  EXPECT_FALSE(offer->isVisible());

  form.Workbench().actDesfazerExecute();
  EXPECT_EQ(form.Chip().Device(), nullptr);
  EXPECT_TRUE(Control<QAbstractButton>("RB4B")->isChecked());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Checked(); }, 10000));
  EXPECT_EQ(Faults(window).size(), 1);
  EXPECT_TRUE(offer->isVisible());
  form.Workbench().actRefazerExecute();
  ASSERT_TRUE(form.Chip().Device());
  EXPECT_EQ(form.Chip().Device()->part, "82S129");
  // A chip chosen by hand since: the undo leaves it.
  Chip("82S123");
  form.Workbench().actDesfazerExecute();
  EXPECT_EQ(form.Chip().Device()->part, "82S123");
}

// Without a chip the image's size gives its address lines: a size that is no
// power of two is refused, naming it and the way out.
TEST_F(LogicTest, EquationsOfAnImageWhoseSizeIsNoPowerOfTwoSayTheSize) {
  for (int i = 0; i < 3; ++i) form.Workbench().Append(QStringLiteral("0011223344556677"));
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  window->Editor()->setPlainText(QStringLiteral("kept"));
  window->Equations();
  EXPECT_FALSE(window->Running());
  EXPECT_EQ(dialogs.messages,
            QStringList{"Não há equações para esta imagem: ela tem 24 bytes, e sem um chip "
                        "escolhido o tamanho precisa ser uma potência de 2, de 2 bytes a 1 MiB.\r"
                        "Escolha o chip na linha do chip (Alt+C na janela principal); o texto "
                        "não mudou."});
  EXPECT_EQ(window->Editor()->toPlainText(), QStringLiteral("kept"));
  // With the chip, the same list is padded to it and has its equations.
  Chip("82S123");
  dialogs.messages.clear();
  window->Equations();
  ASSERT_TRUE(WaitEquations(window));
  EXPECT_EQ(dialogs.messages, QStringList{});
  EXPECT_TRUE(window->Editor()->toPlainText().startsWith(QStringLiteral("CHIP 82S123")));
}

} // namespace

namespace {

// Ctrl+1 shows the truth table with the keyboard in it; Ctrl+0 goes back to
// the editor, so keys meant for a panel never type into the description.
TEST_F(LogicTest, PanelKeysShowTheirTabWithTheKeyboardInIt) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  QTabWidget* panels = window->Panels();
  ASSERT_TRUE(panels);
  const QStringList titles{"Tabela", "Vetores", "Simular", "Estados", "Microcódigo", "GAL"};
  ASSERT_EQ(panels->count(), titles.size());
  for (int tab = 0; tab < panels->count(); ++tab) {
    EXPECT_EQ(panels->tabText(tab), titles[tab]);
    EXPECT_EQ(panels->tabToolTip(tab), QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + tab))
                                           .toString(QKeySequence::NativeText));
  }
  ASSERT_EQ(QApplication::focusWidget(), window->Editor());
  QTest::keyClick(window->Editor(), Qt::Key_1, Qt::ControlModifier);
  EXPECT_EQ(panels->currentIndex(), 0);
  EXPECT_EQ(QApplication::focusWidget(), window->Table());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), window->Editor());
  EXPECT_EQ(window->Editor()->toPlainText(), QString()); // no key typed into it
}

} // namespace

namespace {

// What the reader took in a way worth knowing is listed apart from the
// faults, its line not marked, a click on it going there; a text without
// notes shows none.
TEST_F(LogicTest, TheReadersNotesAreListedApartFromTheFaults) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  auto* notes = window->findChild<QListWidget*>(QStringLiteral("Notas"));
  ASSERT_TRUE(notes);
  Write(window, "ADDRESS A0 A1 sel\nFIELD f = [sel, A1]\nD0 = f:2\n");
  EXPECT_EQ(Faults(window), QStringList{});
  ASSERT_TRUE(notes->isVisible());
  ASSERT_EQ(notes->count(), 1);
  EXPECT_TRUE(notes->item(0)->text().startsWith(QStringLiteral("linha 2, coluna 7: o campo f ")))
      << notes->item(0)->text().toStdString();
  EXPECT_TRUE(window->Editor()->extraSelections().isEmpty());
  QTest::mouseClick(notes->viewport(), Qt::LeftButton, {},
                    notes->visualItemRect(notes->item(0)).center());
  EXPECT_EQ(window->Editor()->textCursor().blockNumber(), 1);
  EXPECT_EQ(window->Editor()->textCursor().positionInBlock(), 6);
  // Notes of a faulty text are listed too; none for a plain one.
  Write(window, "ADDRESS A0 A1 sel\nFIELD f = [sel, A1]\nD0 = f:2 * XYZ\n");
  EXPECT_EQ(Faults(window).size(), 1);
  EXPECT_EQ(notes->count(), 1);
  Write(window, "ADDRESS A0 A1\nD0 = A0\n");
  EXPECT_FALSE(notes->isVisible());
}

TEST_F(LogicTest, LongFaultsAndNotesWrapAtTheListsWidth) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  // The description's side of the split narrower than its rows, as a user may drag it.
  auto* split = window->findChild<QSplitter*>();
  ASSERT_TRUE(split);
  split->setSizes({220, split->width() - 220});
  Write(window, "ADDRESS A0 A1 sel\nFIELD f = [sel, A1]\nD0 = f:2 * XYZ\n");
  for (const char* listName : {"Falhas", "Notas"}) {
    auto* list = window->findChild<QListWidget*>(QString::fromLatin1(listName));
    ASSERT_TRUE(list && list->isVisible()) << listName;
    ASSERT_EQ(list->count(), 1) << listName;
    QApplication::processEvents();
    const QString text = list->item(0)->text();
    const QRect rect = list->visualItemRect(list->item(0));
    const int room = list->viewport()->width();
    EXPECT_GT(list->fontMetrics().horizontalAdvance(text), room) << listName << text.toStdString();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible()) << listName;
    EXPECT_LE(rect.right(), room) << listName;
    // The row's text laid out as a view lays it: wrapped within the row's margins, lines
    // stacked without the font's leading (Windows fonts have one; boundingRect adds it).
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    QTextLayout layout(text, list->font());
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(wrap);
    layout.beginLayout();
    qreal needed = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(rect.width() - 2 * margin);
      needed += line.height();
      ++lines;
    }
    layout.endLayout();
    EXPECT_GE(lines, 2) << listName;
    EXPECT_GE(rect.height(), qCeil(needed)) << listName << ": " << text.toStdString();
  }
}

} // namespace

namespace {

// AND, OR and PAR of the address lines A, B, C, and NC = /C.
const char* const kGates = "ADDRESS A B C\n"
                           "DATA AND OR PAR NC D4 D5 D6 D7\n"
                           "AND = A * B\nOR = A + B\nPAR = A $ B $ C\nNC = /C\n"
                           "D4 = 0\nD5 = 0\nD6 = 0\nD7 = 0\n";

// Every C B A, worked out by hand; vector 6 (line 8) plants a failure: PAR of 1 0 1 is L.
const char* const kGateVectors = "ORDER: C, B, A, %2, AND, OR, PAR, NC;\n"
                                 "VECTORS:\n"
                                 "000 LLLH\n"
                                 "001 LHHH\n"
                                 "010 LHHH\n"
                                 "011 HHLH\n"
                                 "100 LLHL\n"
                                 "101 LHHL\n"
                                 "110 LHLL\n"
                                 "111 HHHL\n";

class VectorsTest : public LogicTest {
protected:
  // The description applied to the list, the vectors written; the window, active.
  TLogicWindow* Prepare(const char* description, const char* vectors) {
    TLogicWindow* window = OpenLogic();
    if (!window) return nullptr;
    Write(window, description);
    window->Apply();
    EXPECT_EQ(dialogs.messages, QStringList{});
    window->Vectors()->Editor()->setPlainText(QString::fromUtf8(vectors));
    return window;
  }

  bool WaitRun(TLogicWindow* window) {
    return QTest::qWaitFor([&] { return !window->Vectors()->Running(); }, 20000);
  }

  QString VectorsStatus(TLogicWindow* window) {
    return window->findChild<QLabel*>(QStringLiteral("EstadoVetores"))->text();
  }
};

TEST_F(VectorsTest, F5RunsTheVectorsAndF8FindsThePlantedFailureAtItsLine) {
  TLogicWindow* window = Prepare(kGates, kGateVectors);
  ASSERT_TRUE(window);
  QTest::keyClick(window->Editor(), Qt::Key_F5);
  ASSERT_TRUE(WaitRun(window));
  EXPECT_EQ(window->Panels()->currentWidget(), window->Vectors());
  EXPECT_EQ(VectorsStatus(window), QStringLiteral("8 vetores, 1 falha (F8: a próxima)"));
  TTimingDiagram* diagram = window->Vectors()->Diagram();
  EXPECT_EQ(diagram->Data().Steps(), 8);
  EXPECT_EQ(diagram->Data().Failures(), (std::vector<std::int64_t>{5}));

  QTest::keyClick(window->Editor(), Qt::Key_F8);
  EXPECT_EQ(diagram->Current(), 5);
  const QTextCursor cursor = window->Vectors()->Editor()->textCursor();
  EXPECT_EQ(cursor.blockNumber(), 7); // line 8
  EXPECT_EQ(cursor.positionInBlock(), 0);
  // The failing cell: PAR, the sixth row (C B A AND OR PAR NC).
  EXPECT_EQ(diagram->TipAt(diagram->CellRect(5, 5).center()),
            QStringLiteral("vetor 6, linha 8: PAR esperado H, obtido L"));
  // Shift+F8 with one failure comes round to it again.
  window->Vectors()->Editor()->moveCursor(QTextCursor::Start);
  QTest::keyClick(window->Vectors()->Editor(), Qt::Key_F8, Qt::ShiftModifier);
  EXPECT_EQ(window->Vectors()->Editor()->textCursor().blockNumber(), 7);

  // Mended, run again: no failure.
  QString text = QString::fromUtf8(kGateVectors);
  text.replace(QStringLiteral("101 LHHL"), QStringLiteral("101 LHLL"));
  window->Vectors()->Editor()->setPlainText(text);
  QTest::keyClick(window->Editor(), Qt::Key_F5);
  ASSERT_TRUE(WaitRun(window));
  EXPECT_EQ(VectorsStatus(window), QStringLiteral("8 vetores, 0 falhas"));
  EXPECT_FALSE(diagram->Stale());
  // The list changes: the run is stale and says so.
  form.Workbench().Append(QStringLiteral("0011223344556677"));
  EXPECT_TRUE(diagram->Stale());
  EXPECT_TRUE(VectorsStatus(window).startsWith(QStringLiteral("Resultado desatualizado")));
}

TEST_F(VectorsTest, FaultsOfTheVectorsAreListedAsOneTypesAndARunNamesUnknownNames) {
  TLogicWindow* window = Prepare(kGates, "ORDER: C, B, A, AND;\nVECTORS:\n00Q L\n");
  ASSERT_TRUE(window);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Vectors()->Checked(); }, 10000));
  auto* faults = window->findChild<QListWidget*>(QStringLiteral("FalhasVetores"));
  ASSERT_EQ(faults->count(), 1);
  EXPECT_TRUE(faults->item(0)->text().startsWith(QStringLiteral("linha 3, coluna 3: ")))
      << faults->item(0)->text().toStdString();
  // Read without faults, but a name the description does not know: told by the run.
  window->Vectors()->Editor()->setPlainText(
      QStringLiteral("ORDER: C, B, A, XYZ;\nVECTORS:\n000 L\n"));
  window->Vectors()->Run();
  ASSERT_TRUE(WaitRun(window));
  ASSERT_EQ(faults->count(), 1);
  EXPECT_TRUE(faults->item(0)->text().startsWith(QStringLiteral("linha 1, coluna 17: ")))
      << faults->item(0)->text().toStdString();
  EXPECT_TRUE(VectorsStatus(window).startsWith(QStringLiteral("Os vetores têm falhas")));
  // A description with faults: nothing runs.
  Write(window, "D0 = XYZ\n");
  window->Vectors()->Run();
  EXPECT_FALSE(window->Vectors()->Running());
  EXPECT_TRUE(VectorsStatus(window).startsWith(QStringLiteral("A descrição tem falhas")));
}

TEST_F(VectorsTest, TheVectorsAndTheDiagramAreSavedAsFiles) {
  TLogicWindow* window = Prepare(kGates, kGateVectors);
  ASSERT_TRUE(window);
  window->Vectors()->Run();
  ASSERT_TRUE(WaitRun(window));
  dialogs.savePath = folder.File("gates.si");
  window->findChild<QPushButton*>(QStringLiteral("SalvarVetoresComo"))->click();
  EXPECT_EQ(dialogs.proposedNames.last(), QStringLiteral("vetores.si"));
  const Bytes saved = ReadBytes(folder.File("gates.si").toStdString());
  EXPECT_EQ(std::string(saved.begin(), saved.end()), std::string(kGateVectors));
  dialogs.savePath = folder.File("gates.png");
  window->findChild<QPushButton*>(QStringLiteral("SalvarDiagrama"))->click();
  const QImage picture(folder.File("gates.png"));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.height(), 8 * window->Vectors()->Diagram()->RowHeight());
  EXPECT_EQ(dialogs.messages, QStringList{});
}

// A two-bit counter: EN counts, Q0 and Q1 its registers, RST (a line of the
// board) clears them; TOP is 1 in state 3. Stepped by keys in its tab.
const char* const kCounter = "ADDRESS EN Q0 Q1 RST\n"
                             "DATA Q0.d Q1.d TOP D3 D4 D5 D6 D7\n"
                             "$DEFINE IDLE 0\n$DEFINE FULL 3\n"
                             "Q0.d = Q0 $ EN\n"
                             "Q1.d = Q1 $ Q0 * EN\n"
                             "TOP = Q0 * Q1\n"
                             "Q0.ar = RST\n"
                             "D3 = 0\nD4 = 0\nD5 = 0\nD6 = 0\nD7 = 0\n";

TEST_F(VectorsTest, AStateMachineSteppedByKeysGoesThroughItsStatesAndItsRunReplaysAsVectors) {
  TLogicWindow* window = Prepare(kCounter, "");
  ASSERT_TRUE(window);
  QTest::keyClick(window->Editor(), Qt::Key_3, Qt::ControlModifier);
  TSteppingPanel* stepping = window->Stepping();
  ASSERT_EQ(QApplication::focusWidget(), stepping);
  ASSERT_TRUE(stepping->Run());
  auto* state = window->findChild<QLabel*>(QStringLiteral("EstadoAtual"));
  auto* outputs = window->findChild<QLabel*>(QStringLiteral("Saidas"));
  // One toggle, for EN: the state lines and the reset are not the user's.
  auto* enable = window->findChild<QCheckBox*>(QStringLiteral("Entrada1"));
  ASSERT_TRUE(enable);
  EXPECT_EQ(enable->text(), QStringLiteral("1: EN"));
  EXPECT_FALSE(window->findChild<QCheckBox*>(QStringLiteral("Entrada2")));
  EXPECT_TRUE(state->text().contains(QStringLiteral("desconhecido")));

  const auto key = [&](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
  struct Step {
    Qt::Key key;
    const char* state;
    const char* top;
  };
  const std::vector<Step> steps{
      {Qt::Key_R, "Estado: IDLE (0)", "TOP=0"},     {Qt::Key_Space, "Estado: IDLE (0)", "TOP=0"},
      {Qt::Key_1, "Estado: IDLE (0)", "TOP=0"},     {Qt::Key_Space, "Estado: 1", "TOP=0"},
      {Qt::Key_Space, "Estado: 2", "TOP=0"},        {Qt::Key_Space, "Estado: FULL (3)", "TOP=1"},
      {Qt::Key_Space, "Estado: IDLE (0)", "TOP=0"},
  };
  for (const Step& step : steps) {
    key(step.key);
    EXPECT_EQ(state->text(), QString::fromLatin1(step.state));
    EXPECT_TRUE(outputs->text().contains(QString::fromLatin1(step.top)))
        << outputs->text().toStdString();
  }
  EXPECT_TRUE(enable->isChecked());
  EXPECT_EQ(window->Editor()->toPlainText(), QString::fromUtf8(kCounter)); // nothing typed there
  // The first step, the reset's two, the toggle and five clocks.
  EXPECT_EQ(stepping->Diagram()->Data().Steps(), 9);

  // Saved as vectors, the run replays without a failure.
  dialogs.savePath = folder.File("run.si");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
  const Bytes saved = ReadBytes(folder.File("run.si").toStdString());
  ASSERT_FALSE(saved.empty());
  window->Vectors()->Editor()->setPlainText(QString::fromUtf8(
      reinterpret_cast<const char*>(saved.data()), static_cast<qsizetype>(saved.size())));
  QTest::keyClick(window->Editor(), Qt::Key_F5);
  ASSERT_TRUE(WaitRun(window));
  EXPECT_EQ(VectorsStatus(window), QStringLiteral("9 vetores, 0 falhas"));

  // The list changes (applied again): the next action starts again from power-up,
  // a click on the toggle that is made again on the way too.
  window->Apply();
  EXPECT_TRUE(stepping->Diagram()->Stale());
  QTest::keyClick(window->Editor(), Qt::Key_3, Qt::ControlModifier);
  enable->click();
  EXPECT_FALSE(stepping->Diagram()->Stale());
  EXPECT_EQ(stepping->Diagram()->Data().Steps(), 2);
  key(Qt::Key_R);
  EXPECT_EQ(stepping->Diagram()->Data().Steps(), 4);

  // "Reiniciar": a new run from power-up.
  window->findChild<QPushButton*>(QStringLiteral("Reiniciar"))->click();
  EXPECT_EQ(stepping->Diagram()->Data().Steps(), 1);
  enable = window->findChild<QCheckBox*>(QStringLiteral("Entrada1")); // made again
  ASSERT_TRUE(enable);
  EXPECT_FALSE(enable->isChecked());
}

// The counter's state diagram in its tab (Ctrl+4): by hand, EN counts 0 1 2 3 0,
// /EN holds, TOP is asserted in state 3, the reset clears to IDLE and reaches
// all four. Stepping the board (Ctrl+3) highlights the state it is in there.
TEST_F(VectorsTest, TheStateDiagramTabDrawsTheListsMachineAndFollowsTheStepping) {
  TLogicWindow* window = Prepare(kCounter, "");
  ASSERT_TRUE(window);
  QTest::keyClick(window->Editor(), Qt::Key_4, Qt::ControlModifier);
  TStatesPanel* states = window->States();
  EXPECT_EQ(window->Panels()->currentWidget(), states);
  EXPECT_EQ(window->Panels()->tabText(3), QStringLiteral("Estados"));
  EXPECT_TRUE(states->isAncestorOf(QApplication::focusWidget()));
  ASSERT_TRUE(QTest::qWaitFor([&] { return states->Ready(); }, 20000));
  ASSERT_EQ(states->Message(), QString());
  EXPECT_EQ(QApplication::focusWidget(), states->Diagram()); // once it is there
  const TStateDiagramModel& model = states->Diagram()->Model();
  ASSERT_EQ(model.nodes.size(), 4u);
  const char* titles[] = {"IDLE", "01", "10", "FULL"};
  for (std::size_t s = 0; s < 4; ++s) {
    EXPECT_EQ(model.nodes[s].title, QString::fromLatin1(titles[s]));
    EXPECT_EQ(model.nodes[s].outputs, s == 3 ? QStringList{"TOP"} : QStringList{}) << s;
    EXPECT_EQ(model.nodes[s].reset, s == 0);
    EXPECT_TRUE(model.nodes[s].reachable);
  }
  QStringList edges;
  for (const TDiagramEdge& edge : model.edges)
    edges << QStringLiteral("%1>%2 %3").arg(edge.from).arg(edge.to).arg(edge.label.join('|'));
  EXPECT_EQ(edges, QStringList({"0>0 /EN", "0>1 EN", "1>1 /EN", "1>2 EN", "2>2 /EN", "2>3 EN",
                                "3>0 EN", "3>3 /EN"}));
  EXPECT_EQ(states->Summary(), QStringLiteral("4 estados, 8 transições, reset em IDLE"));
  EXPECT_FALSE(states->Diagram()->PresentState());

  // Reset, EN, two clocks: state 2, highlighted in the diagram.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_3, Qt::ControlModifier);
  for (const Qt::Key key : {Qt::Key_R, Qt::Key_1, Qt::Key_Space, Qt::Key_Space})
    QTest::keyClick(QApplication::focusWidget(), key);
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("EstadoAtual"))->text(),
            QStringLiteral("Estado: 2"));
  EXPECT_EQ(states->Diagram()->PresentState(), std::optional<std::size_t>(2));
  // The list changes: the run is stale, and so would a highlight be.
  form.Workbench().Append(QStringLiteral("0011223344556677"));
  EXPECT_FALSE(states->Diagram()->PresentState());
  // The description with faults keeps the last machine read; a blank one has none.
  Write(window, "Q0.d = XYZ\n");
  QTest::keyClick(window->Editor(), Qt::Key_4, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return states->Ready(); }, 20000));
  EXPECT_TRUE(states->Message().startsWith(QStringLiteral("A imagem tem 24 bytes, e a descrição pede 16")))
      << states->Message().toStdString();
  Write(window, "");
  ASSERT_TRUE(QTest::qWaitFor([&] { return states->Ready(); }, 20000));
  EXPECT_TRUE(states->Message().startsWith(QStringLiteral("Nenhuma descrição lida sem falhas")));
}

// A tab shown before there is anything to step says why on its own line, in no box.
TEST_F(VectorsTest, SteppingWithoutAnImageSaysWhyWithoutAMessageBox) {
  TLogicWindow* window = OpenLogic();
  ASSERT_TRUE(window);
  Write(window, kCounter);
  QTest::keyClick(window->Editor(), Qt::Key_3, Qt::ControlModifier);
  EXPECT_FALSE(window->Stepping()->Run());
  EXPECT_EQ(dialogs.messages, QStringList{});
  EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("EstadoSimulacao"))
                  ->text()
                  .startsWith(QStringLiteral("A lista está vazia")));
  window->Apply();
  Activate(window);
  window->ShowPanel(2);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_R);
  ASSERT_TRUE(window->Stepping()->Run());
  EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("EstadoAtual"))->text(),
            QStringLiteral("Estado: IDLE (0)"));
}

// Apply's and Equations' jobs work without the window: the items of an image,
// and an equations job with its names, or why there is none.
TEST_F(LogicTest, ImageJobsWithoutTheWindow) {
  const std::vector<std::uint8_t> image{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77,
                                        0x88, 0x99, 0xAA, 0xBB};
  EXPECT_EQ(ItemsOfImage(image, prombin::TTargetDevice::td8Bits).refusal,
            "A imagem tem 12 bytes, que não formam itens inteiros de 8 bytes (destino de 8 "
            "bits).\rA lista não foi alterada.");
  EXPECT_EQ(ItemsOfImage(image, prombin::TTargetDevice::td4Bits).items,
            (QStringList{"00112233", "44556677", "8899AABB"}));

  EXPECT_EQ(PlanEquations(*List(), form.Chip(), "").refusal,
            "A lista está vazia: não há imagem para escrever em equações.");
  form.Workbench().Append(QStringLiteral("0011223344556677"));
  const TEquationsPlan named = PlanEquations(*List(), form.Chip(), "ADDRESS X Y Z\nDATA Q\n");
  ASSERT_TRUE(named.job);
  EXPECT_EQ(named.job->shape.addressLines, 3);
  EXPECT_EQ(named.job->names.address, (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_TRUE(named.job->note.isEmpty());
  const TEquationsPlan unfit =
      PlanEquations(*List(), form.Chip(), "ADDRESS W X Y Z\nD0 = W & Z\n");
  ASSERT_TRUE(unfit.job);
  EXPECT_EQ(unfit.job->names.address, (std::vector<std::string>{"A0", "A1", "A2"}));
  EXPECT_EQ(unfit.job->style, prombin::logic::TStyle::stCupl);
  EXPECT_TRUE(unfit.job->note.startsWith(" Os nomes do texto não servem"))
      << unfit.job->note.toStdString();
  const TEquationsText written = WriteJobEquations(*named.job, nullptr, {});
  EXPECT_FALSE(written.cancelled);
  EXPECT_TRUE(written.failure.isEmpty());
  EXPECT_NE(written.text.find("Q ="), std::string::npos) << written.text;
}

// Equations written over a text take its operators, read where the reader
// reads: CUPL's '//' comments and the statements after its ';' count as CUPL.
TEST(LogicStyle, TheOperatorsOfWhatTheReaderReads) {
  using prombin::logic::TStyle;
  const struct {
    const char* text;
    TStyle style;
  } cases[] = {
      {"ADDRESS A0 A1\nD0 = A0 & A1 ; or A0 * A1\n", TStyle::stCupl},
      {"ADDRESS A0 A1\nD0 = A0 * /A1 ; or A0 & !A1\n", TStyle::stPalasm},
      {"ADDRESS A0 A1\nD0 = A0 /* or A0 * A1 */ # A1\n", TStyle::stCupl},
      {"Name x;\nY = A & B; // A*B, /C\n", TStyle::stCupl},
      {"Name x;\nY = A; Z = !A;\n", TStyle::stCupl},
      {"ADDRESS A0\nD0 = A0\n", TStyle::stPalasm},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(StyleOf(c.text), c.style);
  }
}

} // namespace
