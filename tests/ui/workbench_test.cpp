// The list as a workbench, through the real window: paste, import, drop,
// copy, moves, undo and redo, the status line, tooltips and accessible names.

#include "helpers.h"

#include "ui/chip/chipchoice.h"
#include "ui/list/listcommands.h"
#include "ui/list/listworkbench.h"

#include <QAction>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPaintEvent>
#include <QPushButton>
#include <QToolTip>
#include <QTranslator>
#include <QUndoStack>
#include <QUrl>

#include <zlib.h>

#include <bit>
#include <numeric>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

// Drives the form as a user would: Paste and the key clicks act on the focused list, Target picks
// how values become items, and Items, Selected and Status read back what came of it. Generated
// saves the list through the form and reads the file, so expected bytes are held against a real
// file.
class WorkbenchTest : public FormTest {
protected:
  void SetUp() override {
    FormTest::SetUp();
    List()->setFocus();
  }


  QStringList Items() {
    QStringList items;
    for (int row = 0; row < List()->count(); ++row) items << List()->item(row)->text();
    return items;
  }
  // The selected row, or -1. It is taken from the selection and not from currentRow, as a row can
  // be current without being selected.
  int Selected() {
    const QList<QListWidgetItem*> selected = List()->selectedItems();
    return selected.isEmpty() ? -1 : List()->row(selected.first());
  }

  // Sets the target the next values are read for. With 8 bits, each digit of an 8-digit value
  // becomes a byte: A gives AA with replicate and 0A without. With 4 bits the digits stay as
  // typed.
  void Target(bool eightBits, bool replicate = true) {
    Control<QAbstractButton>(eightBits ? "RB8B" : "RB4B")->setChecked(true);
    Control<QAbstractButton>(replicate ? "RBDADO" : "RBZERO")->setChecked(true);
  }

  void Paste(const char* text) {
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    List()->setFocus();
    QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
  }

  // The bytes Generate writes for the list as it stands.
  Bytes Generated() {
    // A new name each call, so a save that fails cannot pass by reading the file of an earlier
    // one.
    const QString path = folder.File(("out" + std::to_string(++saves) + ".bin").c_str());
    dialogs.savePath = path;
    form.btngerabinClick();
    return ReadBytes(path.toStdString());
  }

  QString Status() {
    // The line is brought up to date from the event loop, not at the moment of the change, so
    // pending events run first.
    QCoreApplication::processEvents();
    return Control<QLabel>("LBSTATUS")->text();
  }

  void Write(const char* name, const Bytes& bytes) {
    std::ofstream(folder.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  TempFolder folder;
  int saves = 0;
};

// The status line's start for an image, with zlib's own CRC-32.
QString StatusOf(const Bytes& image) {
  const auto hex = [](qulonglong value, int digits) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, '0');
  };
  // The sum keeps its low 16 bits: the characters 12345678 give 49 + ... + 56 = 420, or 0x01A4.
  const unsigned sum = std::accumulate(image.begin(), image.end(), 0u) & 0xFFFF;
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size()));
  // The size is written without the dots the line puts between thousands, so this serves only
  // images under 1000 bytes.
  return QStringLiteral("%1 bytes  soma %2  CRC-32 %3")
      .arg(image.size())
      .arg(hex(sum, 4), hex(crc, 8));
}

// Leaves out the closing NUL, which would make the importer take the text for an image.
Bytes Text(const char* text) { return Bytes(text, text + std::char_traits<char>::length(text)); }

TEST_F(WorkbenchTest, PasteReadsValueLinesDownToTheFileBytes) {
  struct Row {
    const char* name;
    bool eightBits;
    bool replicate;
    const char* clipboard;
    QStringList items;
    Bytes bytes;
  };
  // A value of 8 digits is spread over 8 bytes under 8 bits, while one of 16 is already spread and
  // goes in unchanged; lines are trimmed, and blank and # lines give no item.
  const Row rows[] = {
      {"8 bits, replicate, blanks and comments",
       true,
       true,
       " 1a2b3c4d \n\n# a comment\n\t0011223344556677\r\n",
       {"11AA22BB33CC44DD", "0011223344556677"},
       {0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD, 0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66,
        0x77}},
      {"8 bits, zero, no final line break",
       true,
       false,
       "1A2B3C4D",
       {"010A020B030C040D"},
       {0x01, 0x0A, 0x02, 0x0B, 0x03, 0x0C, 0x04, 0x0D}},
      {"4 bits, kept as typed",
       false,
       true,
       "1a2b3c4d\n00ff00ff\n",
       {"1A2B3C4D", "00FF00FF"},
       {0x1A, 0x2B, 0x3C, 0x4D, 0x00, 0xFF, 0x00, 0xFF}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    List()->clear();
    // The target comes first, as the paste itself expands the values; the list then holds the
    // expanded text.
    Target(row.eightBits, row.replicate);
    Paste(row.clipboard);
    EXPECT_EQ(Items(), row.items);
    EXPECT_EQ(Selected(), row.items.size() - 1); // the last pasted item
    EXPECT_EQ(Generated(), row.bytes);
  }
  EXPECT_TRUE(dialogs.messages.filter(QStringLiteral("Nada")).isEmpty());
}

TEST_F(WorkbenchTest, PasteGoesAfterTheSelectedItemOrAtTheEnd) {
  Target(false);
  Paste("11111111\n22222222\n");
  List()->setCurrentRow(0);
  // The list is 1, 2 with row 0 selected, so A and B go to rows 1 and 2 and the selection ends on
  // row 2, the last one pasted.
  Paste("AAAAAAAA\nBBBBBBBB\n");
  EXPECT_EQ(Items(), (QStringList{"11111111", "AAAAAAAA", "BBBBBBBB", "22222222"}));
  EXPECT_EQ(Selected(), 2);
  List()->setCurrentRow(-1);
  Paste("CCCCCCCC");
  EXPECT_EQ(Items().last(), QStringLiteral("CCCCCCCC"));
}

TEST_F(WorkbenchTest, FaultyPasteShowsTheFirstFaultyLinesAndAddsNothing) {
  struct Row {
    bool eightBits;
    const char* clipboard;
    const char* message;
  };
  const Row rows[] = {
      {true, "12345678\n1234567g\n",
       "Nada foi colado.\rLinhas com erro:\r"
       "linha 2: caractere inválido 'g' na coluna 8; só valem 0-9 e A-F"},
      {false, "12345678\n0011223344556677\n",
       "Nada foi colado.\rLinhas com erro:\r"
       "linha 2: valor com 16 dígitos; com o destino de 4 bits são esperados 8"},
      {true, "123\n1\n12\n1234 5678\n#\n123456789\n1234567\nx\n",
       "Nada foi colado.\rLinhas com erro:\r"
       "linha 1: valor com 3 dígitos; são esperados 8 (ou 16 já expandidos)\r"
       "linha 2: valor com 1 dígitos; são esperados 8 (ou 16 já expandidos)\r"
       "linha 3: valor com 2 dígitos; são esperados 8 (ou 16 já expandidos)\r"
       "linha 4: espaço em branco dentro do valor na coluna 5\r"
       "linha 6: valor com 9 dígitos; são esperados 8 (ou 16 já expandidos)\r"
       "e mais 2 linhas com erro."},
      {true, "\n# only a comment\n", "Nada foi colado.\rA área de transferência não tem valores."},
  };
  Target(true);
  // One good value first, so that an unchanged list is told from an empty one.
  Paste("00000000");
  const QStringList before = Items();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.clipboard);
    dialogs.messages.clear();
    Target(row.eightBits);
    Paste(row.clipboard);
    EXPECT_EQ(dialogs.messages, QStringList{QString::fromUtf8(row.message)});
    EXPECT_EQ(Items(), before);
  }
  // Nothing was added, so the one undo step left is the first paste.
  QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Items().isEmpty());
}

TEST_F(WorkbenchTest, ImportOfASavedBinBringsItsListBack) {
  for (const bool eightBits : {true, false}) {
    SCOPED_TRACE(eightBits ? "8 bits" : "4 bits");
    List()->clear();
    Target(eightBits);
    Paste(eightBits ? "1a2b3c4d\n0011223344556677\nFFFFFFFF\n" : "1a2b3c4d\n00000000\n");
    const QStringList items = Items();
    // Generated raises saves before it names its file, so the name to open is known here as saves
    // + 1.
    dialogs.openPath = folder.File(("out" + std::to_string(saves + 1) + ".bin").c_str());
    const Bytes bytes = Generated();
    ASSERT_FALSE(bytes.empty());
    // Undo empties the list, so what the import brings cannot be the pasted items still there.
    QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(Items().isEmpty());
    QTest::keyClick(List(), Qt::Key_O, Qt::ControlModifier);
    // The file holds expanded bytes, 8 an item, so under 8 bits an import gives 16-digit items as
    // the list had and not the 8 digits typed.
    EXPECT_EQ(Items(), items);
    EXPECT_EQ(Generated(), bytes);
  }
}

TEST_F(WorkbenchTest, ImportTellsImagesFromTextAndRefusesWhatItCannotTake) {
  Write("image.BIN", {0x1A, 0x2B, 0x3C, 0x4D});
  Write("values.txt", Text("# two values\n1a2b3c4d\n\n5e6f7a8b\n"));
  Write("image.rom", {0x00, 0x0A, 0x31, 0x32}); // not named .bin, but no text has a NUL
  // Values saved as UTF-16 with its byte order mark; an image that starts the same way.
  Write("utf16.txt", {0xFF, 0xFE, '1', 0, 'a', 0, '2', 0, 'b', 0, '3', 0, 'c', 0, '4', 0, 'd', 0, '\n', 0});
  Write("fffe.rom", {0xFF, 0xFE, 0x00, 0x01});
  // 13 is a multiple of neither 4 nor 8, so both targets refuse it.
  Write("odd.bin", Bytes(13, 0xFF));
  Write("empty.bin", {});
  Write("bad.txt", Text("1a2b3c4d\nnot a value\n"));
  fs::create_directory(folder.path() / "folder");
  const fs::path huge = folder.path() / "huge.bin";
  std::ofstream(huge).close();
  // 8 bytes over the limit keep the length a multiple of an item's 8, so the size is the only
  // reason to refuse it.
  fs::resize_file(huge, (std::uintmax_t{16} << 20) + 8);
  // The folder as the window shows it: with the system's own separator.
  const std::string at = folder.path().string() + char(fs::path::preferred_separator);
  struct Row {
    std::string file;
    bool eightBits;
    QStringList items;
    std::string message;
  };
  // The message is empty where the import succeeds. values.txt is there for both targets, since
  // text is expanded as a paste is, while image bytes are taken as they stand.
  const Row rows[] = {
      {"image.BIN", false, {"1A2B3C4D"}, ""},
      {"image.rom", false, {"000A3132"}, ""},
      {"utf16.txt", false, {"1A2B3C4D"}, ""},
      {"fffe.rom", false, {"FFFE0001"}, ""},
      {"values.txt", false, {"1A2B3C4D", "5E6F7A8B"}, ""},
      {"values.txt", true, {"11AA22BB33CC44DD", "55EE66FF77AA88BB"}, ""},
      {"odd.bin",
       true,
       {},
       "Nada foi importado.\r" + at +
           "odd.bin tem 13 bytes, que não formam itens inteiros de 8 bytes (destino de 8 bits)."},
      {"odd.bin",
       false,
       {},
       "Nada foi importado.\r" + at +
           "odd.bin tem 13 bytes, que não formam itens inteiros de 4 bytes (destino de 4 bits)."},
      {"empty.bin",
       true,
       {},
       "Nada foi importado.\rO arquivo " + at + "empty.bin não tem valores."},
      {"bad.txt",
       false,
       {},
       "Nada foi importado.\rLinhas com erro:\r"
       "linha 2: caractere inválido 'n' na coluna 1; só valem 0-9 e A-F"},
      {"huge.bin", true, {}, "Nada foi importado.\r" + at + "huge.bin tem mais de 16 MiB."},
      {"missing.bin",
       true,
       {},
       "Nada foi importado.\rNão foi possível ler o arquivo " + at + "missing.bin"},
      {"folder", true, {}, "Nada foi importado.\rNão foi possível ler o arquivo " + at + "folder"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file);
    List()->clear();
    dialogs.messages.clear();
    Target(row.eightBits);
    dialogs.openPath = QString::fromStdString(at + row.file);
    QTest::keyClick(List(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Items(), row.items);
    // value(0) gives an empty text when no message came, which is what the rows without one
    // expect.
    EXPECT_EQ(dialogs.messages.value(0), QString::fromStdString(row.message));
  }
}

TEST_F(WorkbenchTest, FilesDroppedOnTheListOrTheWindowAreImported) {
  Write("a.bin", {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08});
  Write("b.txt", Text("0f0f0f0f\n"));
  struct Row {
    const char* name;
    QWidget* target;
    QStringList files;
    QStringList items;
  };
  // Target is not set here, so the rows rest on the form starting with 8 bits and replicate:
  // 0f0f0f0f gives 00FF00FF00FF00FF. Two files come in the order of their URLs.
  const Row rows[] = {
      {"on the list", List()->viewport(), {"a.bin"}, {"0102030405060708"}},
      {"on the window", &form, {"b.txt"}, {"00FF00FF00FF00FF"}},
      {"two at once",
       List()->viewport(),
       {"a.bin", "b.txt"},
       {"0102030405060708", "00FF00FF00FF00FF"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    List()->clear();
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : row.files)
      urls << QUrl::fromLocalFile(folder.File(file.toLatin1().constData()));
    data.setUrls(urls);
    const QPoint at(10, 10);
    // In a real drag a drop reaches a widget only after it has accepted the entering drag, so both
    // events are sent and both must be accepted.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row.target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row.target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    QCoreApplication::processEvents(); // the import runs once the drop has returned
    EXPECT_EQ(Items(), row.items);
  }
  // Text without files is not taken.
  QMimeData text;
  text.setText(QStringLiteral("12345678"));
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  EXPECT_FALSE(enter.isAccepted());
}

TEST_F(WorkbenchTest, KeysMoveDeleteUndoAndRedo) {
  Target(false);
  Paste("AAAAAAAA\nBBBBBBBB\nCCCCCCCC\nDDDDDDDD\n");
  List()->setCurrentRow(1);
  struct Step {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* items; // first letters
    int selected;
  };
  // Each step goes on from the one before. Undo and redo bring the selection back with the items.
  // The keys that found nothing to do left no undo step: the paste, three moves and the delete are
  // five steps, and the last run of five Ctrl+Z reaches the empty list.
  const Step steps[] = {
      {"Alt+Down", Qt::Key_Down, Qt::AltModifier, "ACBD", 2},
      {"Alt+Up", Qt::Key_Up, Qt::AltModifier, "ABCD", 1},
      {"Alt+Up", Qt::Key_Up, Qt::AltModifier, "BACD", 0},
      {"Alt+Up at the top", Qt::Key_Up, Qt::AltModifier, "BACD", 0},
      {"Delete", Qt::Key_Delete, Qt::NoModifier, "ACD", -1},
      {"Delete with nothing selected", Qt::Key_Delete, Qt::NoModifier, "ACD", -1},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "BACD", 0},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "ABCD", 1},
      {"Ctrl+Shift+Z", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, "BACD", 0},
      {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, "ACD", -1},
      {"Alt+Down with nothing selected", Qt::Key_Down, Qt::AltModifier, "ACD", -1},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "BACD", 0},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "ABCD", 1},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "ACBD", 2},
      {"Ctrl+Z", Qt::Key_Z, Qt::ControlModifier, "ABCD", 1},
      {"Ctrl+Z back to before the paste", Qt::Key_Z, Qt::ControlModifier, "", -1},
      {"Ctrl+Z with nothing left", Qt::Key_Z, Qt::ControlModifier, "", -1},
      {"Ctrl+Y", Qt::Key_Y, Qt::ControlModifier, "ABCD", 3},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    QTest::keyClick(List(), step.key, step.modifiers);
    QString letters;
    for (const QString& item : Items()) letters += item.front();
    EXPECT_EQ(letters, QString::fromLatin1(step.items));
    EXPECT_EQ(Selected(), step.selected);
    // The status line follows each change in place; the file written says what it must be.
    EXPECT_TRUE(Status().startsWith(StatusOf(Generated()))) << Status().toStdString();
  }
}

// With no item selected there is nothing to move, whatever the view's own
// current item is: none after an undo and redo, or one it set without selecting.
TEST_F(WorkbenchTest, AltUpAndDownWithNothingSelectedDoNothing) {
  Target(false);
  Control<QLineEdit>("EDT4BITS")->setText(QStringLiteral("1A2B3C4D"));
  form.Timer1Timer();
  form.BitBtn1Click();
  List()->setFocus();
  // An item put back by redo is neither selected nor current here, which the asserts below hold as
  // the ground of the test.
  QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  ASSERT_EQ(Items(), QStringList{"1A2B3C4D"});
  ASSERT_EQ(Selected(), -1);
  ASSERT_FALSE(List()->currentIndex().isValid());
  const int steps = form.Workbench().UndoStack()->index();
  for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
    QTest::keyClick(List(), key, Qt::AltModifier);
    EXPECT_EQ(Selected(), -1);
  }
  form.Workbench().Append(QStringLiteral("55667788"));
  // NoUpdate makes row 0 current and leaves the selection empty. Were the move to go by the
  // current row, Alt+Down would swap the two items.
  List()->selectionModel()->setCurrentIndex(List()->model()->index(0, 0),
                                            QItemSelectionModel::NoUpdate);
  QTest::keyClick(List(), Qt::Key_Down, Qt::AltModifier);
  EXPECT_EQ(Selected(), -1);
  EXPECT_EQ(Items(), (QStringList{"1A2B3C4D", "55667788"}));
  EXPECT_EQ(form.Workbench().UndoStack()->index(), steps + 1); // the Append alone
}

TEST_F(WorkbenchTest, AddIsUndoneFromAnyControlButTheEntryKeepsItsOwnUndo) {
  Target(false);
  auto* entry = Control<QLineEdit>("EDT4BITS");
  auto* add = Control<QPushButton>("BitBtn1");
  QTest::keyClicks(entry, QStringLiteral("1a2b3c4d"));
  QTest::mouseClick(add, Qt::LeftButton);
  entry->setFocus();
  // Typed and not set with setText, which would clear the field's own undo history.
  QTest::keyClicks(entry, QStringLiteral("55"));
  QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier); // the typing, not the list
  EXPECT_EQ(entry->text(), QString());
  EXPECT_EQ(Items(), QStringList{"1A2B3C4D"});
  add->setFocus();
  // The same key from a button goes to the list, as a button has no undo of its own.
  QTest::keyClick(add, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(Items().isEmpty());
  entry->setFocus();
  QTest::keyClick(entry, Qt::Key_Y, Qt::ControlModifier); // the field's redo key too
  EXPECT_TRUE(Items().isEmpty());
  add->setFocus();
  QTest::keyClick(add, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(Items(), QStringList{"1A2B3C4D"});
  EXPECT_TRUE(List()->selectedItems().isEmpty()); // as Add left it
}

TEST_F(WorkbenchTest, CopyGivesWhatPasteReadsBack) {
  Target(true);
  Paste("1a2b3c4d\n0011223344556677\n");
  List()->setCurrentRow(0);
  // Ctrl+C takes the whole list, whatever is selected; Ctrl+Shift+C takes the selected item alone
  // and ends with no line break.
  QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(),
            QStringLiteral("11AA22BB33CC44DD\n0011223344556677\n"));
  QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("11AA22BB33CC44DD"));
  QTest::keyClick(List(), Qt::Key_C, Qt::ControlModifier);
  List()->setCurrentRow(-1);
  QTest::keyClick(List(), Qt::Key_V, Qt::ControlModifier);
  // The copied values have 16 digits already, so the paste does not expand them a second time.
  EXPECT_EQ(Items(), (QStringList{"11AA22BB33CC44DD", "0011223344556677", "11AA22BB33CC44DD",
                                  "0011223344556677"}));
}

TEST_F(WorkbenchTest, StatusLineTellsSizeSumAndCrcOfTheImage) {
  // Sums and CRC-32 as Python's zlib.crc32 gives them for the same bytes.
  struct Row {
    const char* name;
    QStringList items;
    int selected;
    const char* status;
  };
  // An item's range starts where the items before it end, so lengths may mix. A faulty item stops
  // sum and CRC-32 but still fills its bytes: after two items of 4 bytes, item 3 begins at 8. In
  // the last row the range needs five digits: 131071 * 8 = 0xFFFF8.
  const Row rows[] = {
      {"empty", {}, -1, "0 bytes  soma 0x0000  CRC-32 0x00000000"},
      {"four zero bytes",
       {"00000000"},
       0,
       "4 bytes  soma 0x0000  CRC-32 0x2144DF1C  item 1: 0x0000-0x0003"},
      {"ASCII 12345678",
       {"31323334", "35363738"},
       1,
       "8 bytes  soma 0x01A4  CRC-32 0x9AE0DAAF  item 2: 0x0004-0x0007"},
      {"both lengths",
       {"11AA22BB33CC44DD", "0000FFFF0000FFFF", "CC00DDEE00004422", "88442211FF00FF00"},
       1,
       "32 bytes  soma 0x0DAE  CRC-32 0xAFE05866  item 2: 0x0008-0x000F"},
      {"not hexadecimal",
       {"12345678", "1234567G", "123G5678"},
       2,
       "Item 2 não é hexadecimal: sem soma nem CRC-32  item 3: 0x0008-0x000B"},
      {"1 MiB", QStringList(131072, QStringLiteral("0123456789ABCDEF")), 131071,
       "1.048.576 bytes  soma 0x0000  CRC-32 0xBA12C0E7  item 131072: 0xFFFF8-0xFFFFF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    List()->clear();
    List()->addItems(row.items);
    List()->setCurrentRow(row.selected);
    EXPECT_EQ(Status(), QString::fromUtf8(row.status));
  }
  // Followed by a change of the list, not by the tick.
  List()->addItem(QStringLiteral("00000000"));
  form.Timer1Timer();
  // The label is read directly, since Status would run the pending events and so the update
  // itself. The old figures show that the tick did not do it; 4 bytes more then give 1.048.580.
  EXPECT_EQ(Control<QLabel>("LBSTATUS")->text(), QString::fromUtf8(rows[5].status));
  EXPECT_TRUE(Status().startsWith(QStringLiteral("1.048.580 bytes")));
}

// Whatever the order of changes, the line tells zlib's figures for the whole
// image, padded to the chip as Generate pads it, and the selected item's bytes.
TEST_F(WorkbenchTest, RandomEditsKeepTheFiguresThoseOfTheWholeImage) {
  std::mt19937 random(22); // one fixed sequence: the test never flakes
  TListWorkbench& bench = form.Workbench();
  // Gives 0 to bound - 1. A bound of 0 would divide by zero, hence the checks of count below.
  const auto below = [&](int bound) {
    return static_cast<int>(random() % static_cast<unsigned>(bound));
  };
  const auto value = [&](int digits) {
    QString text;
    for (int i = 0; i < digits; ++i) text += QLatin1Char("0123456789ABCDEF"[below(16)]);
    return text;
  };
  const auto grouped = [](qulonglong number) {
    QString digits = QString::number(number);
    // Dots go in from the right: 1048576 becomes 1048.576 and then 1.048.576; a number of three
    // digits is left alone.
    for (auto at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, QLatin1Char('.'));
    return digits;
  };
  const auto hex = [](qulonglong number, int digits) {
    return QStringLiteral("0x") + QString::number(number, 16).toUpper().rightJustified(digits, '0');
  };
  // No chip and two chips: choosing another can change what the image is padded to, with no change
  // of the list.
  const prombin::catalogue::TDevice* chips[] = {nullptr,
                                                prombin::catalogue::FindDevice("27C256").device,
                                                prombin::catalogue::FindDevice("2764").device};
  QStringList start;
  // Items of 4 and of 8 bytes are mixed, so an item's offset cannot be had from its row alone.
  for (int i = 0; i < 2600; ++i) start << value(below(2) != 0 ? 16 : 8);
  List()->addItems(start); // over several of the facts' blocks

  for (int step = 0; step < 300; ++step) {
    const int count = List()->count();
    switch (below(9)) {
    case 0: // a bit toggled; now and then a text that is no hex number, later mended
      if (count > 0) {
        const int row = below(count);
        QString text = List()->item(row)->text();
        // G is the only character used that is not hex, so the check below looks for it alone. The
        // 0 or F may also be what stood there, which gives a replacement by the same text.
        text[below(static_cast<int>(text.size()))] =
            below(12) == 0 ? QLatin1Char('G') : QLatin1Char("0F"[below(2)]);
        bench.Push(new TReplaceItem(List(), row, text, QStringLiteral("alternar bit")));
      }
      break;
    case 1:
      bench.Append(value(below(2) != 0 ? 16 : 8));
      break;
    case 2: { // a paste after the selected item: 8 digits under 4 bits, 16 under 8 bits
      const bool sixteen = below(2) != 0;
      Target(sixteen);
      QString text;
      for (int i = below(1500) + 1; i > 0; --i) text += value(sixteen ? 16 : 8) + QLatin1Char('\n');
      QApplication::clipboard()->setText(text);
      bench.actColarExecute();
      break;
    }
    case 3:
      if (count > 0) {
        List()->setCurrentRow(below(count));
        bench.DeleteSelected();
      }
      break;
    case 4:
      if (count > 0) {
        List()->setCurrentRow(below(count));
        below(2) != 0 ? bench.actMoverCimaExecute() : bench.actMoverBaixoExecute();
      }
      break;
    case 5:
    case 6:
      bench.actDesfazerExecute();
      break;
    case 7:
      bench.actRefazerExecute();
      break;
    default:
      form.Chip().Choose(chips[below(3)]);
      // From -1 to the last row, so that now and then nothing is selected.
      if (count > 0) List()->setCurrentRow(below(count + 1) - 1);
      break;
    }

    SCOPED_TRACE(step);
    // The expected figures are worked out from the item texts, starting at the first byte each
    // time, and owe nothing to what the workbench keeps between changes.
    Bytes image;
    int bad = -1;
    std::uint64_t begin = 0, end = 0;
    const int selected = Selected();
    for (int row = 0; row < List()->count(); ++row) {
      const QString text = List()->item(row)->text();
      if (bad < 0 && text.contains(QLatin1Char('G'))) bad = row;
      if (row == selected) begin = image.size();
      // fromHex skips a character that is not hex and makes a byte of a digit left over, so an
      // item with one G still counts 4 or 8 bytes.
      const QByteArray bytes = QByteArray::fromHex(text.toLatin1());
      image.insert(image.end(), bytes.begin(), bytes.end());
      if (row == selected) end = image.size();
    }
    // Taken before the padding: the digits of an item's range follow the list's own length.
    const std::uint64_t listBytes = image.size();
    const TChipChoice& chip = form.Chip();
    if (chip.Device() != nullptr && chip.Blank() && image.size() < chip.Size())
      image.resize(chip.Size(), *chip.Blank());
    QString expected;
    if (bad >= 0) {
      expected = QStringLiteral("Item %1 não é hexadecimal: sem soma nem CRC-32").arg(bad + 1);
    } else {
      const unsigned sum = std::accumulate(image.begin(), image.end(), 0u) & 0xFFFF;
      const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size()));
      expected = QStringLiteral("%1 bytes  soma %2  CRC-32 %3")
                     .arg(grouped(image.size()), hex(sum, 4), hex(crc, 8));
    }
    if (selected >= 0) {
      // Enough hex digits for the last address, at least four: 65536 bytes end at 0xFFFF, 16 bits,
      // and (16 + 3) / 4 is 4; one byte more takes 17 bits and 5 digits. A selected item means the
      // list is not empty, so listBytes - 1 does not wrap.
      const int digits = std::max(4, static_cast<int>(std::bit_width(listBytes - 1) + 3) / 4);
      expected += QStringLiteral("  item %1: %2-%3")
                      .arg(selected + 1)
                      .arg(hex(begin, digits), hex(end - 1, digits));
    }
    const QString status = Status();
    ASSERT_TRUE(status == expected || status.startsWith(expected + QStringLiteral("  ")))
        << status.toStdString() << "\n"
        << expected.toStdString();
    if (selected < 0) {
      ASSERT_FALSE(status.contains(QStringLiteral("  item ")));
    }
  }
}

// A replaced text is painted again at once, though the view no longer lays
// every item out for it.
TEST_F(WorkbenchTest, AReplacedTextIsPaintedAgain) {
  List()->addItems({"11111111", "22222222", "33333333"});
  // Paints of the first show must be over before the filter goes in, or they would pass for the
  // one the replacement causes.
  QTest::qWait(50); // the list laid out and painted
  QCoreApplication::processEvents();
  struct Painted : QObject {
    bool eventFilter(QObject*, QEvent* event) override {
      // Paints may come in several pieces, so their regions are added up; false lets the view go
      // on and paint.
      if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
      return false;
    }
    QRegion region;
  } painted;
  List()->viewport()->installEventFilter(&painted);
  form.Workbench().Push(
      new TReplaceItem(List(), 1, QStringLiteral("2222222F"), QStringLiteral("alternar bit")));
  const QRect item = List()->visualItemRect(List()->item(1));
  // The paint comes from the event loop, so it is waited for. QRegion::contains with a rectangle
  // is true once any part of it is overlapped.
  EXPECT_TRUE(QTest::qWaitFor([&] { return painted.region.contains(item); }, 2000));
  List()->viewport()->removeEventFilter(&painted);
  EXPECT_EQ(List()->item(1)->text(), QStringLiteral("2222222F"));
}

TEST_F(WorkbenchTest, ItemTooltipGivesNumberAndByteRange) {
  List()->addItems({"11AA22BB33CC44DD", "1A2B3C4D", "0011223344556677"});
  // The rows have different lengths before them: 8 bytes put item 2 at 0x0008, and its own 4 put
  // item 3 at 0x000C, whose 8 bytes end at 0x0013.
  for (const int row : {1, 2}) {
    const QRect rect = List()->visualItemRect(List()->item(row));
    QHelpEvent help(QEvent::ToolTip, rect.center(), List()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(List()->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), row == 1 ? QStringLiteral("Item 2: bytes 0x0008-0x000B")
                                         : QStringLiteral("Item 3: bytes 0x000C-0x0013"));
  }
  QToolTip::hideText();
}

TEST_F(WorkbenchTest, EveryControlHasAnAccessibleNameAndTheMenuItsKeys) {
  for (QWidget* control : form.findChildren<QWidget*>()) {
    const QString name = control->objectName();
    // Widgets without a name, and those with Qt's own qt_ names, are not controls the form names
    // itself, so they are passed over.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) continue;
    EXPECT_FALSE(control->accessibleName().isEmpty()) << name.toStdString();
  }
  EXPECT_EQ(Control("SpeedButton1")->toolTip(), QStringLiteral("Limpar campo"));

  QStringList menu;
  // With ActionsContextMenu Qt builds the menu from the widget's actions in their order, so this
  // list is the menu. PortableText gives the keys the same names on each system.
  for (const QAction* action : List()->actions())
    menu << (action->isSeparator() ? QStringLiteral("-")
                                   : action->text() + QLatin1Char(' ') +
                                         action->shortcut().toString(QKeySequence::PortableText));
  EXPECT_EQ(List()->contextMenuPolicy(), Qt::ActionsContextMenu);
  EXPECT_EQ(
      menu,
      (QStringList{"Desfazer Ctrl+Z", "Refazer Ctrl+Shift+Z", "-", "Copiar item Ctrl+Shift+C",
                   "Copiar lista Ctrl+C", "Colar valores Ctrl+V", "Importar arquivo... Ctrl+O", "-",
                   "Mover para cima Alt+Up", "Mover para baixo Alt+Down", "Apagar item Del",
                   "Exportar HEX ou S-record... Ctrl+E", "-", "Comparar com leitura... Ctrl+K",
                   "Próxima diferença F8", "Diferença anterior Shift+F8",
                   "Limpar marcas da leitura Esc"}));
  Paste("12345678");
  // The undo entry takes the name of the command it would take back.
  EXPECT_EQ(List()->actions().first()->text(), QStringLiteral("Desfazer colar valores"));
}

// What the features beside the list build on: one signal for each command,
// after it; the text of one item replaced as an undoable step; marks and tips
// on items are no change of the list.
TEST_F(WorkbenchTest, SignalsComeOncePerCommandAndMarksAreNoChange) {
  TListWorkbench& bench = form.Workbench();
  QSignalSpy items(&bench, &TListWorkbench::itemsChanged);
  QSignalSpy selected(&bench, &TListWorkbench::selectedRowChanged);
  // Checks the signals since the last call, then empties both spies, so each step answers for its
  // own signals only. rows are the arguments of selectedRowChanged in order.
  const auto counted = [&](const char* step, int itemSignals, QList<int> rows) {
    SCOPED_TRACE(step);
    EXPECT_EQ(items.count(), itemSignals);
    QList<int> told;
    for (const QList<QVariant>& signal : selected) told << signal.at(0).toInt();
    EXPECT_EQ(told, rows);
    items.clear();
    selected.clear();
  };
  Target(false);
  Paste("AAAAAAAA\nBBBBBBBB\nCCCCCCCC\n");
  counted("paste", 1, {2});
  QTest::keyClick(List(), Qt::Key_Up, Qt::AltModifier); // a removal and an insertion for the view
  counted("move", 1, {1});
  bench.Push(
      new TReplaceItem(List(), 1, QStringLiteral("CCCCCCC8"), QStringLiteral("alternar bit")));
  counted("replace", 1, {});
  EXPECT_EQ(Items(), (QStringList{"AAAAAAAA", "CCCCCCC8", "BBBBBBBB"}));
  EXPECT_EQ(Selected(), 1);
  EXPECT_TRUE(Status().startsWith(StatusOf(Generated()))) << Status().toStdString();
  EXPECT_EQ(List()->actions().first()->text(), QStringLiteral("Desfazer alternar bit"));

  // Both calls go through the list's model and make it report changed data, yet no itemsChanged
  // may come of them.
  List()->item(0)->setBackground(QColor(255, 128, 128));
  List()->item(0)->setToolTip(QStringLiteral("lido: 00000000"));
  counted("marks", 0, {});
  QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
  counted("undo", 1, {});
  EXPECT_EQ(Items(), (QStringList{"AAAAAAAA", "CCCCCCCC", "BBBBBBBB"}));
  EXPECT_TRUE(Status().startsWith(StatusOf(Generated()))) << Status().toStdString();
  QTest::keyClick(List(), Qt::Key_Z, Qt::ControlModifier);
  counted("undo the move", 1, {2});
  EXPECT_EQ(bench.UndoStack()->index(), 1); // the marks kept the history

  // A change made past the commands comes at once, and the history goes.
  List()->insertItem(0, QStringLiteral("DDDDDDDD"));
  // The new row at 0 pushes the selected item from row 2 to 3, which counts as a change of the
  // selected row.
  counted("insert past the commands", 1, {3});
  // Steps such as TReplaceItem go by row number, and after an insertion from outside those rows
  // mean other items.
  EXPECT_EQ(bench.UndoStack()->count(), 0);
  List()->item(0)->setText(QStringLiteral("EEEEEEEE"));
  counted("text set past the commands", 1, {});
  EXPECT_TRUE(Status().startsWith(StatusOf(Generated()))) << Status().toStdString();
}

TEST_F(WorkbenchTest, OtherFeaturesAddToTheStatusLineTooltipsAndMenu) {
  TListWorkbench& bench = form.Workbench();
  List()->addItems({"1A2B3C4D", "00000000"});
  const QString facts = Status();
  struct Step {
    const char* key;
    const char* text;
    const char* after; // what follows the list's own facts
  };
  // A key set again changes its text in place: chip stays before read although it was set later.
  // An empty text takes the part away with its two spaces.
  const Step steps[] = {
      {"chip", "256 de 256 bytes", "  256 de 256 bytes"},
      {"read", "leitura igual", "  256 de 256 bytes  leitura igual"},
      {"chip", "excede o 82S129 em 24 bytes", "  excede o 82S129 em 24 bytes  leitura igual"},
      {"chip", "", "  leitura igual"},
      {"read", "", ""},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.text);
    bench.SetStatusPart(QString::fromLatin1(step.key), QString::fromUtf8(step.text));
    EXPECT_EQ(Status(), facts + QString::fromUtf8(step.after));
  }

  List()->item(1)->setToolTip(QStringLiteral("lido: 00000001"));
  const QRect rect = List()->visualItemRect(List()->item(1));
  QHelpEvent help(QEvent::ToolTip, rect.center(), List()->viewport()->mapToGlobal(rect.center()));
  QApplication::sendEvent(List()->viewport(), &help);
  // A tip set on the item follows the byte range on a line of its own and does not replace it.
  EXPECT_EQ(QToolTip::text(), QStringLiteral("Item 2: bytes 0x0004-0x0007\nlido: 00000001"));
  QToolTip::hideText();

  // An added action's failure reaches the window's error dialog, not Qt.
  bench.AddSeparator();
  // The handler throws on purpose. Qt does not support exceptions leaving a slot, so this one has
  // to be caught on the way and its text passed on.
  QAction* action = bench.AddAction(QStringLiteral("Comparar com leitura..."),
                                    {QKeySequence(Qt::CTRL | Qt::Key_J)}, Qt::WindowShortcut,
                                    [] { throw std::runtime_error("leitura falhou"); });
  EXPECT_EQ(List()->actions().last(), action);
  QTest::keyClick(List(), Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(dialogs.errors, QStringList{"leitura falhou"});
}

// Qt's own texts follow the system's language; the ones the window sets do not.
TEST(QtTranslation, TranslatesQtsOwnDialogPartsOnly) {
  QTranslator translator;
  // Loads qtbase_pt_BR from the folder of Qt's own translations; the test cannot go on without
  // that file.
  ASSERT_TRUE(translator.load(QLocale(QLocale::Portuguese, QLocale::Brazil),
                              QStringLiteral("qtbase"), QStringLiteral("_"),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
  QCoreApplication::installTranslator(&translator);
  TSystemDialogs dialogs;
  ModalDriver driver;
  QStringList buttons;
  // Set before the dialog opens, as ShowError does not return until it is closed. The click on the
  // default button closes it.
  driver.When<QMessageBox>([&](QMessageBox* box) {
    for (QAbstractButton* button : box->buttons()) buttons << button->text();
    box->defaultButton()->click();
  });
  dialogs.ShowError(QStringLiteral("erro"));
  EXPECT_EQ(buttons, (QStringList{"OK", "Abort"}));

  QString cancel;
  driver.When<QFileDialog>([&](QFileDialog* dialog) {
    cancel = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text();
    dialog->reject();
  });
  EXPECT_EQ(dialogs.ExecuteOpen(), std::nullopt);
  EXPECT_EQ(cancel, QStringLiteral("Cancelar"));
  // The translator is a local object; taken out here, it has no effect on tests that run later.
  QCoreApplication::removeTranslator(&translator);
}

} // namespace
