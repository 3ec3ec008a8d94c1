// The bits window through the real main window: toggles and strokes checked
// through Generate's bytes, undo from either window, a 4-bit part, glyphs,
// items that are not hexadecimal, and a picture that follows the list.

#include "helpers.h"

#include "ui/bits/bitslayout.h"
#include "ui/bits/bitsview.h"
#include "ui/bits/bitswindow.h"
#include "ui/chip/chipchoice.h"
#include "ui/list/listworkbench.h"

#include "catalogue/catalogue.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>
#include <QUndoStack>

#include <zlib.h>

#include <set>
#include <utility>

namespace {

using Bytes = std::vector<unsigned char>;

const QColor kSet(20, 20, 20);
const QColor kClear(222, 222, 222);
const QColor kGreySet(150, 150, 150);

class BitsTest : public FormTest {
protected:
  QUndoStack* Undo() { return form.Workbench().UndoStack(); }

  // Under offscreen a window that was active a moment ago is not made active again by itself.
  static void Activate(QWidget* window) {
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }));
  }

  // Ctrl+B in the main window; the bits window, active.
  TBitsWindow* OpenBits() {
    form.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
    auto* window = form.findChild<TBitsWindow*>();
    if (!window) {
      ADD_FAILURE() << "no bits window";
      return nullptr;
    }
    Activate(window);
    return window;
  }

  // Typed into the entry and added, under the target and mode given.
  void Add(const char* value, bool eightBits, bool replicate = true) {
    Control<QAbstractButton>(eightBits ? "RB8B" : "RB4B")->setChecked(true);
    Control<QAbstractButton>(replicate ? "RBDADO" : "RBZERO")->setChecked(true);
    Control<QLineEdit>("EDT4BITS")->setText(QString::fromLatin1(value));
    form.Timer1Timer();
    form.BitBtn1Click();
  }

  Bytes Generated() {
    const QString path = folder.File(("out" + std::to_string(++saves) + ".bin").c_str());
    dialogs.savePath = path;
    form.btngerabinClick();
    return ReadBytes(path.toStdString());
  }

  QString Status() {
    QCoreApplication::processEvents();
    return Control<QLabel>("LBSTATUS")->text();
  }

  // The colour at the middle of a bit's square as the window paints it.
  static QColor Square(TBitsView* view, std::int64_t address, int bit) {
    const QPoint at =
        view->Layout().BitRect(address, bit).center() -
        QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
    return view->viewport()->grab().toImage().pixelColor(at);
  }

  static QPoint Where(TBitsView* view, std::int64_t address, int bit) {
    return view->Layout().BitRect(address, bit).center() -
           QPoint(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
  }

  TempFolder folder;
  int saves = 0;
};

class PaintCounter final : public QObject {
public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

QString CrcPart(const Bytes& image) {
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size()));
  return QStringLiteral("CRC-32 0x") + QString::number(crc, 16).toUpper().rightJustified(8, '0');
}

QString Hex(const Bytes& bytes) {
  QString text;
  for (unsigned char byte : bytes)
    text += QString::number(byte, 16).toUpper().rightJustified(2, '0');
  return text;
}

TEST_F(BitsTest, CtrlBOpensOrRaisesAndEscapeCloses) {
  Add("1A2B3C4D", true);
  Add("00000000", false);
  List()->setCurrentRow(1);
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Bits"));
  for (QWidget* control : window->findChildren<QWidget*>()) {
    const QString name = control->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    EXPECT_FALSE(control->accessibleName().isEmpty()) << name.toStdString();
  }
  // The highest bit of the selected item's first word.
  EXPECT_EQ(window->View()->Cursor().address, 8);
  EXPECT_EQ(window->View()->Cursor().bit, 7);
  EXPECT_EQ(OpenBits(), window);
  EXPECT_EQ(form.findChildren<TBitsWindow*>().size(), 1);
  QTest::keyClick(window->View(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  List()->setCurrentRow(-1);
  ASSERT_EQ(OpenBits(), window);
  EXPECT_EQ(window->View()->Cursor().address, 0);
  EXPECT_EQ(window->View()->Cursor().bit, 7);
}

TEST_F(BitsTest, EachBitOfAnItemToggledDownToGeneratedBytes) {
  struct Row {
    const char* name;
    const char* value;
    bool eightBits;
    bool replicate;
    Bytes bytes;
  };
  const Row rows[] = {
      {"8 digits", "1A2B3C4D", false, true, {0x1A, 0x2B, 0x3C, 0x4D}},
      {"16 digits, replicated",
       "1A2B3C4D",
       true,
       true,
       {0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD}},
      {"16 digits, zero filled",
       "1A2B3C4D",
       true,
       false,
       {0x01, 0x0A, 0x02, 0x0B, 0x03, 0x0C, 0x04, 0x0D}},
  };
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    List()->clear();
    Add("FFFFFFFF", false); // an item before it: addresses are the image's
    Add(row.value, row.eightBits, row.replicate);
    const Bytes before = Generated();
    ASSERT_EQ(before.size(), 4 + row.bytes.size());
    Bytes expected = before;
    const int steps = Undo()->index();
    for (std::size_t byte = 0; byte < row.bytes.size(); ++byte) {
      for (int bit = 0; bit < 8; ++bit) {
        SCOPED_TRACE(testing::Message() << "byte " << byte << " bit " << bit);
        view->SetCursor(4 + static_cast<std::int64_t>(byte), bit);
        QTest::keyClick(view, Qt::Key_Space);
        expected[4 + byte] ^= static_cast<unsigned char>(1u << bit);
        // The list and the status line at once; the text keeps its length.
        EXPECT_EQ(List()->item(1)->text(), Hex(Bytes(expected.begin() + 4, expected.end())));
        EXPECT_TRUE(Status().contains(CrcPart(expected)));
        EXPECT_EQ(Square(view, 4 + static_cast<std::int64_t>(byte), bit),
                  (expected[4 + byte] >> bit & 1) != 0 ? kSet : kClear);
        ASSERT_EQ(Generated(), expected);
      }
    }
    EXPECT_EQ(Undo()->undoText(), QStringLiteral("alternar bit"));
    EXPECT_EQ(Undo()->index(), steps + 8 * static_cast<int>(row.bytes.size()));
    EXPECT_EQ(List()->item(0)->text(), QStringLiteral("FFFFFFFF"));
    while (Undo()->index() > steps) QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Generated(), before);
  }
}

TEST_F(BitsTest, ToggleIsUndoneAndRedoneFromEitherWindow) {
  Add("00000000", false);
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  view->SetCursor(2, 5);
  QTest::keyClick(view, Qt::Key_Space);
  const QString toggled = QStringLiteral("00002000");
  const QString plain = QStringLiteral("00000000");
  ASSERT_EQ(List()->item(0)->text(), toggled);

  struct Step {
    bool mainWindow;
    QKeyCombination keys;
    QString text;
  };
  const Step steps[] = {
      {true, Qt::CTRL | Qt::Key_Z, plain},  {false, Qt::CTRL | Qt::SHIFT | Qt::Key_Z, toggled},
      {false, Qt::CTRL | Qt::Key_Z, plain}, {true, Qt::CTRL | Qt::Key_Y, toggled},
      {false, Qt::CTRL | Qt::Key_Z, plain}, {false, Qt::CTRL | Qt::Key_Y, toggled},
  };
  for (const Step& step : steps) {
    QWidget* target = step.mainWindow ? static_cast<QWidget*>(List()) : view;
    Activate(target->window());
    target->setFocus();
    QTest::keyClick(target, step.keys.key(), step.keys.keyboardModifiers());
    EXPECT_EQ(List()->item(0)->text(), step.text);
    EXPECT_EQ(Square(view, 2, 5), step.text == toggled ? kSet : kClear);
  }
}

TEST_F(BitsTest, DraggingDrawsTheFirstBitsNewValueAsOneStep) {
  Add("0F0F0F0F", false);
  Add("00000000", false);
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  const int steps = Undo()->index();
  // From bit 4 of address 0 (clear: the stroke sets) right along the row, then
  // down bit 4 into the next item: the set bits on the way stay set.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, Where(view, 0, 4));
  const std::pair<int, int> path[] = {{0, 2}, {0, 0}, {0, 4}, {3, 4}, {5, 4}};
  for (auto [address, bit] : path) {
    QMouseEvent move(QEvent::MouseMove, Where(view, address, bit),
                     view->viewport()->mapToGlobal(Where(view, address, bit)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
  }
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, Where(view, 5, 4));
  EXPECT_EQ(List()->item(0)->text(), QStringLiteral("1F1F1F1F"));
  EXPECT_EQ(List()->item(1)->text(), QStringLiteral("10100000"));
  EXPECT_EQ(Undo()->index(), steps + 1);
  EXPECT_EQ(Undo()->undoText(), QStringLiteral("alternar bit"));
  EXPECT_EQ(Generated(), (Bytes{0x1F, 0x1F, 0x1F, 0x1F, 0x10, 0x10, 0x00, 0x00}));
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Generated(), (Bytes{0x0F, 0x0F, 0x0F, 0x0F, 0x00, 0x00, 0x00, 0x00}));

  // A set bit starts a stroke that clears; a second stroke is a step of its own.
  QTest::mousePress(view->viewport(), Qt::LeftButton, {}, Where(view, 1, 0));
  QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, Where(view, 1, 0));
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Where(view, 2, 3));
  EXPECT_EQ(Generated(), (Bytes{0x0F, 0x0E, 0x07, 0x0F, 0x00, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Undo()->index(), steps + 2);
}

// A stroke onto the row the view's lower edge cuts scrolls the view; the
// squares set are still those under the pointer, read in the image.
TEST_F(BitsTest, StrokeIntoTheCutRowSetsOnlyTheSquaresPassedOver) {
  for (int item = 0; item < 8; ++item) Add("00000000", true); // 64 bytes
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  // Row 0x1B half under the lower edge, as at the window's usual size.
  const int height = view->Layout().RowRect(0x1B).center().y() + 2;
  window->resize(window->width(), window->height() + height - view->viewport()->height());
  ASSERT_TRUE(QTest::qWaitFor([&] { return view->viewport()->height() == height; }));
  using Square = std::pair<std::int64_t, int>; // address, bit
  struct Row {
    const char* name;
    std::vector<Square> path; // the press, then one move to each
    std::vector<Square> set;
  };
  const Row rows[] = {
      {"one move into the cut row", {{0x1A, 0}, {0x1B, 0}}, {{0x1A, 0}, {0x1B, 0}}},
      {"a move a row at a time",
       {{0x18, 3}, {0x19, 3}, {0x1A, 3}, {0x1B, 3}},
       {{0x18, 3}, {0x19, 3}, {0x1A, 3}, {0x1B, 3}}},
      {"two rows in one move", {{0x19, 5}, {0x1B, 5}}, {{0x19, 5}, {0x1A, 5}, {0x1B, 5}}},
      {"a press on the cut row, then along it", {{0x1B, 7}, {0x1B, 6}}, {{0x1B, 7}, {0x1B, 6}}},
  };
  Bytes expected(64, 0x00);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    view->verticalScrollBar()->setValue(0);
    const auto [address, bit] = row.path.front();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, Where(view, address, bit));
    for (std::size_t step = 1; step < row.path.size(); ++step) {
      // Where the square is now: the pointer follows the picture as the user sees it.
      const QPoint at = Where(view, row.path[step].first, row.path[step].second);
      ASSERT_TRUE(view->viewport()->rect().contains(at));
      QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
    }
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {},
                        Where(view, row.path.back().first, row.path.back().second));
    for (const auto& [address, bit] : row.set)
      expected[static_cast<std::size_t>(address)] |= static_cast<unsigned char>(1u << bit);
    ASSERT_EQ(Generated(), expected);
  }
  EXPECT_EQ(List()->item(3)->text(), QStringLiteral("082829E900000000"));
}

TEST_F(BitsTest, FourBitPartShowsFourColumnsAndKeepsTheHighHalf) {
  Add("F1F2F3F4", false);
  Add("0A0B0C0D", false);
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  form.Chip().Choose(prombin::catalogue::FindDevice("82S129").device); // 256×4, blank 0
  ASSERT_EQ(view->Layout().Bits(), 4);
  EXPECT_EQ(view->Image().Size(), 256);
  // Four squares, then the value: no fifth square left of the highest bit.
  const QRect highest = view->Layout().BitRect(0, 3);
  EXPECT_EQ(view->Layout().HitAt(highest.center() - QPoint(highest.width(), 0))->bit, -1);
  view->SetCursor(0, 3);
  QTest::keyClick(view, Qt::Key_Left);
  EXPECT_EQ(view->Cursor().bit, 3);

  Bytes expected = Generated();
  for (std::int64_t address = 0; address < 8; ++address) {
    for (int bit = 0; bit < 4; ++bit) {
      view->SetCursor(address, bit);
      QTest::keyClick(view, Qt::Key_Space);
      expected[static_cast<std::size_t>(address)] ^= static_cast<unsigned char>(1u << bit);
    }
  }
  // Every low half inverted, every high half as it was; Generate pads to the
  // chip's 256 bytes with its blank 0.
  Bytes inverted{0xFE, 0xFD, 0xFC, 0xFB, 0x05, 0x04, 0x03, 0x02};
  inverted.resize(256, 0x00);
  EXPECT_EQ(Generated(), inverted);
  EXPECT_EQ(Generated(), expected);
  // The chip's padding belongs to no item.
  const int steps = Undo()->index();
  view->SetCursor(100, 0);
  QTest::keyClick(view, Qt::Key_Space);
  EXPECT_EQ(Undo()->index(), steps);
  EXPECT_EQ(view->Image().Byte(100), 0);
}

TEST(BitsLayout, GlyphsOfAFontPutEachAddressUnderItsCell) {
  // Four 8×8 glyphs, two to a line: the address and bit under a square's
  // middle, from the geometry worked out by hand.
  const TBitsMetrics metrics{10, 30, 20, 4};
  const TBitsLayout layout(32, 8, 8, 2, metrics);
  const int block = 30 + 4 + 8 * 10 + 4 + 20; // address, squares, value
  const int pitchX = block + 10;              // a square's width between glyphs
  const int pitchY = 8 * 10 + 5;              // half a square between lines
  struct Row {
    int line, column, row, bit;
    std::int64_t address;
  };
  const Row rows[] = {
      {0, 0, 0, 7, 0},  {0, 0, 7, 0, 7},  {0, 1, 0, 7, 8},  {0, 1, 3, 4, 11},
      {1, 0, 0, 0, 16}, {1, 1, 7, 7, 31}, {1, 0, 5, 2, 21},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "address " << row.address);
    const QPoint at(4 + row.column * pitchX + 30 + 4 + (7 - row.bit) * 10 + 5,
                    4 + row.line * pitchY + row.row * 10 + 5);
    const std::optional<TBitsHit> hit = layout.HitAt(at);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->address, row.address);
    EXPECT_EQ(hit->bit, row.bit);
    EXPECT_TRUE(layout.BitRect(row.address, row.bit).contains(at));
  }
  // Gaps between glyphs, the address column and past the last word.
  EXPECT_FALSE(layout.HitAt({4 + block + 3, 20}));
  EXPECT_FALSE(layout.HitAt({20, 4 + 8 * 10 + 2}));
  EXPECT_EQ(layout.HitAt({4 + 10, 4 + 5})->bit, -1);
  EXPECT_FALSE(TBitsLayout(20, 8, 8, 2, metrics).HitAt({4 + pitchX + 40, 4 + pitchY + 5}));
  EXPECT_EQ(layout.Size(), QSize(8 + 2 * block + 10, 8 + 2 * pitchY - 5));
}

TEST(BitsLayout, RowsVisitedAreThoseMeetingTheArea) {
  const TBitsMetrics metrics{12, 40, 20, 4};
  struct Row {
    const char* name;
    TBitsLayout layout;
  };
  const Row rows[] = {
      {"plain rows", TBitsLayout(100, 8, 0, 3, metrics)},
      {"glyphs of 7, 3 a line, last one short", TBitsLayout(100, 8, 7, 3, metrics)},
      {"4-bit words in glyphs of 5", TBitsLayout(61, 4, 5, 4, metrics)},
  };
  const QRect areas[] = {
      {0, 0, 300, 100}, {50, 30, 120, 200}, {130, 91, 400, 7}, {0, 500, 900, 900}};
  for (const Row& row : rows) {
    for (const QRect& area : areas) {
      SCOPED_TRACE(testing::Message() << row.name << ", area at " << area.x() << ',' << area.y());
      std::set<std::int64_t> expected;
      for (std::int64_t address = 0; address < row.layout.Words(); ++address)
        if (row.layout.RowRect(address).intersects(area)) expected.insert(address);
      std::set<std::int64_t> visited;
      row.layout.ForEachRow(
          area, [&](std::int64_t address) { EXPECT_TRUE(visited.insert(address).second); });
      EXPECT_EQ(visited, expected);
    }
  }
}

TEST_F(BitsTest, ClickOnAGlyphCellTogglesTheFontByteUnderIt) {
  // 'H', 'I', 'L', 'T' of an 8×8 font, one item each.
  const char* font[] = {"6666667E66666600", "3C18181818183C00", "6060606060607E00",
                        "7E18181818181800"};
  for (const char* glyph : font) form.Workbench().Append(QString::fromLatin1(glyph));
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  window->findChild<QSpinBox*>(QStringLiteral("Altura"))->setValue(8);
  window->findChild<QSpinBox*>(QStringLiteral("PorLinha"))->setValue(2);
  TBitsView* view = window->View();
  const TBitsLayout& layout = view->Layout();
  // 'T' is the second glyph of the second line; its stem's row 3, bit 4.
  const QRect stem = layout.BitRect(3 * 8 + 3, 4);
  EXPECT_EQ(stem.top(), layout.BitRect(2 * 8 + 3, 4).top());
  EXPECT_GT(stem.left(), layout.BitRect(2 * 8 + 3, 4).right());
  EXPECT_EQ(Square(view, 27, 4), kSet);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Where(view, 27, 4));
  EXPECT_EQ(List()->item(3)->text(), QStringLiteral("7E18180818181800"));
  EXPECT_EQ(List()->currentRow(), 3); // the click selected its item
  EXPECT_EQ(Square(view, 27, 4), kClear);
  // The I's top row, bit 0 (clear), the first glyph of the line on the right.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Where(view, 8, 0));
  EXPECT_EQ(List()->item(1)->text(), QStringLiteral("3D18181818183C00"));
  EXPECT_EQ(List()->currentRow(), 1);
}

TEST_F(BitsTest, ItemThatIsNotHexadecimalIsGreyedAndRefusesToggles) {
  form.Workbench().Append(QStringLiteral("FFFFFFFF"));
  form.Workbench().Append(QStringLiteral("FF0GFFFF"));
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  EXPECT_EQ(Square(view, 0, 0), kSet);
  EXPECT_EQ(Square(view, 4, 0), kGreySet);
  const int steps = Undo()->index();
  for (std::int64_t address : {4, 5, 7}) {
    view->SetCursor(address, 1);
    QTest::keyClick(view, Qt::Key_Space);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, Where(view, address, 2));
  }
  EXPECT_EQ(List()->item(1)->text(), QStringLiteral("FF0GFFFF"));
  EXPECT_EQ(Undo()->index(), steps);
  EXPECT_TRUE(window->findChild<QLabel*>(QStringLiteral("LBCURSOR"))
                  ->text()
                  .contains(QStringLiteral("não é hexadecimal")));
}

TEST_F(BitsTest, PictureFollowsTheListTheSelectionAndTheChip) {
  Add("00000000", false);
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  EXPECT_EQ(view->Image().Size(), 4);

  // Painted again by itself: a grab alone would paint whatever it is.
  PaintCounter paints;
  view->viewport()->installEventFilter(&paints);
  QCoreApplication::processEvents();
  paints.count = 0;
  Add("8000000F", false); // Add in the main window
  QCoreApplication::processEvents();
  EXPECT_GT(paints.count, 0);
  EXPECT_EQ(view->Image().Size(), 8);
  EXPECT_EQ(Square(view, 4, 7), kSet);
  EXPECT_EQ(Square(view, 7, 0), kSet);
  EXPECT_EQ(Square(view, 7, 4), kClear);

  form.Workbench().actDesfazerExecute(); // undone in the main window
  EXPECT_EQ(view->Image().Size(), 4);
  form.Workbench().actRefazerExecute();
  List()->setCurrentRow(0);
  form.Workbench().actMoverBaixoExecute(); // moved: its rows follow it
  EXPECT_EQ(Square(view, 0, 7), kSet);
  EXPECT_EQ(Square(view, 4, 7), kClear);
  // Choosing an item in the list puts the cursor on its first word.
  EXPECT_EQ(view->Cursor().address, 4);
  List()->setCurrentRow(0);
  EXPECT_EQ(view->Cursor().address, 0);
  EXPECT_EQ(view->Cursor().bit, 7);

  // A chip pads the picture with its blank byte; no blank, no padding.
  form.Chip().Choose(prombin::catalogue::FindDevice("2716").device);
  EXPECT_EQ(view->Image().Size(), 2048);
  EXPECT_EQ(view->Image().ItemAt(8), -1);
  view->SetCursor(2047, 0);
  EXPECT_EQ(Square(view, 2047, 0), kSet); // FF
  form.Chip().SetBlank(std::nullopt);
  EXPECT_EQ(view->Image().Size(), 8);
  // The radio buttons redraw it too; the image is the same under either target.
  Control<QAbstractButton>("RB8B")->setChecked(true);
  EXPECT_EQ(view->Image().Size(), 8);
  EXPECT_EQ(view->Image().Byte(0), 0x80);
}

TEST_F(BitsTest, KeysMoveTheCursor) {
  for (int i = 0; i < 64; ++i) form.Workbench().Append(QStringLiteral("0123456789ABCDEF"));
  TBitsWindow* window = OpenBits();
  ASSERT_TRUE(window);
  TBitsView* view = window->View();
  const std::int64_t page = view->Layout().WordsPerPage(view->viewport()->height());
  ASSERT_GT(page, 1);
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::int64_t address;
    int bit;
  };
  const Row rows[] = {
      {Qt::Key_Right, {}, 0, 6},
      {Qt::Key_End, {}, 0, 0},
      {Qt::Key_Right, {}, 0, 0},
      {Qt::Key_Down, {}, 1, 0},
      {Qt::Key_Home, {}, 1, 7},
      {Qt::Key_Left, {}, 1, 7},
      {Qt::Key_Up, {}, 0, 7},
      {Qt::Key_Up, {}, 0, 7},
      {Qt::Key_PageDown, {}, page, 7},
      {Qt::Key_PageUp, {}, 0, 7},
      {Qt::Key_End, Qt::ControlModifier, 511, 0},
      {Qt::Key_Down, {}, 511, 0},
      {Qt::Key_Home, Qt::ControlModifier, 0, 7},
  };
  for (const Row& row : rows) {
    QTest::keyClick(view, row.key, row.modifiers);
    EXPECT_EQ(view->Cursor().address, row.address)
        << QKeySequence(row.key).toString().toStdString();
    EXPECT_EQ(view->Cursor().bit, row.bit) << QKeySequence(row.key).toString().toStdString();
  }
  // The cursor's item is the list's selected one, and the cursor stays in view.
  view->SetCursor(300, 7);
  QTest::keyClick(view, Qt::Key_Down);
  EXPECT_EQ(List()->currentRow(), 301 / 8);
  EXPECT_TRUE(view->viewport()->rect().contains(Where(view, 301, 7)));
}

} // namespace
