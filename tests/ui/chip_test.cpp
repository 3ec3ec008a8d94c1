// The chip row, the export, HEX and S-record import and the read-back
// comparison, through the real window. srecord's srec_cat writes and reads
// the HEX and S-record files; without it those tests are skipped.

#include "helpers.h"

#include "ui/chip/chipchoice.h"
#include "ui/chip/chipexport.h"
#include "ui/chip/chiprow.h"
#include "ui/list/listworkbench.h"
#include "ui/chip/readback.h"

#include "catalogue/catalogue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStringListModel>
#include <QToolTip>
#include <QUndoStack>

#include <zlib.h>

#include <cstdlib>
#include <functional>
#include <numeric>
#include <ostream>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

#ifdef _WIN32
// The leading space lets this be appended straight to a command; both the standard output and the
// error output are thrown away.
constexpr const char* kNoOutput = " >NUL 2>&1";
#else
constexpr const char* kNoOutput = " >/dev/null 2>&1";
#endif

// The shell returns a non-zero status when it can't find the program, so a missing srec_cat reads
// as false here and the caller skips its test.
bool HaveSrecCat() {
  return std::system((std::string("srec_cat -version") + kNoOutput).c_str()) == 0;
}

// The round brackets matter: with braces, Bytes{count, byte} would be a list of two elements
// instead of count copies of the byte.
Bytes Repeated(std::size_t count, unsigned char byte) { return Bytes(count, byte); }

// The first argument is taken by value and extended, so the caller's vector stays as it was and
// calls can be nested.
Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The fixture the window tests share. It works the form through key events, named controls and a
// few direct calls, while the dialogs are answered in advance: a test sets savePath, openPath or
// exportChoice before the action that asks for it. Messages pile up in dialogs.messages until a
// test clears them, so a count or a first() depends on the last clear.
class ChipTest : public FormTest {
protected:
  // With the focus starting on the list, the check in ChooseChip that Alt+C brought it to the
  // chooser has something to prove.
  void SetUp() override {
    FormTest::SetUp();
    List()->setFocus();
  }

  QComboBox* Chooser() { return Control<QComboBox>("CBCHIP"); }
  QComboBox* BlankBox() { return Control<QComboBox>("CBBRANCO"); }
  // Pending events run before the label is read, so a change that reaches it through the event
  // queue is already in the text.
  QString Status() {
    QCoreApplication::processEvents();
    return Control<QLabel>("LBSTATUS")->text();
  }
  // What the status line says after the list's own facts.
  QString Fit() {
    // Two spaces separate the parts of the line. The search for them starts at "CRC-32", so those
    // between size, sum and CRC are passed over: "8 bytes  soma 0x03B8  CRC-32 0x0DC7E3C7  8 de
    // 2048 bytes" gives "8 de 2048 bytes". A line that ends with the CRC gives an empty string.
    const QString status = Status();
    const auto at = status.indexOf(QStringLiteral("  "), status.indexOf(QStringLiteral("CRC-32")));
    return at < 0 ? QString() : status.mid(at + 2);
  }
  // Both conditions are needed: a label paints its palette's window colour over its own area when
  // autoFillBackground is on, so the colour alone would not show.
  bool FitIsRed() {
    auto* status = Control<QLabel>("LBSTATUS");
    return status->autoFillBackground() &&
           status->palette().color(QPalette::Window) == QColor(255, 128, 128);
  }

  // As the user does it: Alt+C, the name typed, Enter.
  void ChooseChip(const char* typed) {
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    // An editable combo box shares its focus with its line edit, so either of the two may report
    // it.
    EXPECT_TRUE(Chooser()->hasFocus() || Chooser()->lineEdit()->hasFocus());
    // The old name goes first, or the typed one would be added to it. With an empty string typed,
    // Enter is pressed on an empty field.
    Chooser()->lineEdit()->clear();
    QTest::keyClicks(Chooser()->lineEdit(), QString::fromLatin1(typed));
    QTest::keyClick(Chooser()->lineEdit(), Qt::Key_Return);
  }
  // setCurrentIndex does not emit activated, the signal Qt keeps for a choice by the user, so it
  // is emitted by hand after the index is set. A text not in the box fails the assertion and
  // leaves this helper, but not the test that called it.
  void ChooseBlank(const char* text) {
    const int row = BlankBox()->findText(QString::fromLatin1(text));
    ASSERT_GE(row, 0);
    BlankBox()->setCurrentIndex(row);
    emit BlankBox()->activated(row);
  }

  // Items straight into the list as Add would put them.
  void Items(const QStringList& items) {
    for (const QString& item : items) form.Workbench().Append(item);
  }

  QString File(const std::string& name) { return folder.File(name.c_str()); }

  // The colour the list paints behind an item, right of its text.
  QColor Painted(int row) {
    // The row is grabbed from the viewport as it is really painted, and one pixel is taken three
    // from the right edge at half height. An item's text must therefore end before that point for
    // the background to be what is read.
    const QRect rect = List()->visualItemRect(List()->item(row));
    const QImage image = List()->viewport()->grab(rect).toImage();
    return image.pixelColor(image.width() - 3, image.height() / 2);
  }
  // The item's tooltip as the pointer over it brings it up.
  QString TipOf(int row) {
    const QRect rect = List()->visualItemRect(List()->item(row));
    // Item views answer help events sent to their viewport, so the tip comes up without moving a
    // pointer or waiting. A tip that is not on show gives an empty string.
    QHelpEvent help(QEvent::ToolTip, rect.center(), List()->viewport()->mapToGlobal(rect.center()));
    QApplication::sendEvent(List()->viewport(), &help);
    const QString tip = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return tip;
  }
  // The click goes to the viewport because an item view takes its mouse events there, and
  // visualItemRect is in the viewport's coordinates.
  void Click(int row) {
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, {},
                      List()->visualItemRect(List()->item(row)).center());
  }

  // What Generate writes now; empty when it wrote nothing.
  Bytes Generated() {
    // The counter gives each call its own name, gen1.bin, gen2.bin and so on, so a refused
    // Generate can't be mistaken for a success by finding an earlier call's file. A test can
    // rebuild the last name from the counter.
    const QString path = File("gen" + std::to_string(++files) + ".bin");
    // The answer has to be in place before the click, because the save dialog is asked during it.
    dialogs.savePath = path;
    form.btngerabinClick();
    return ReadBytes(path.toStdString());
  }

  // Binary mode keeps Windows from turning each 0x0A into two bytes. The stream is a temporary,
  // closed at the end of the statement, so the file is complete on return. A file of the same name
  // is replaced.
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(folder.path() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }

  // srec_cat's conversion of one file to another; the options name the formats.
  void SrecCat(const std::string& input, const std::string& output) {
    // Input and output each carry a quoted path followed by its format option, and input may name
    // several files. A failed run ends this helper alone; the calling test goes on with its
    // failure recorded.
    const std::string command = "srec_cat " + input + " -o " + output + kNoOutput;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  // The quotes keep a temporary path with spaces as one argument of the shell command; format
  // options have to be added outside them.
  std::string Quoted(const std::string& name) {
    return "\"" + (folder.path() / name).string() + "\"";
  }

  // Holds the files a test writes, generates, exports or imports.
  TempFolder folder;
  // How many times Generated has been called in this test, refused calls included.
  int files = 0;
};

const QString k8 = QStringLiteral("0123456789ABCDEF"); // 8 bytes
// The same item as Generate writes it: two digits to a byte, the first digit being the high half.
const Bytes k8Bytes{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};

// --- the chip row and Generate ---------------------------------------------------------------

TEST_F(ChipTest, TheRowStartsWithNoChipAndTheWindowAsBefore) {
  EXPECT_EQ(Chooser()->currentText(), QStringLiteral("(nenhum)"));
  EXPECT_EQ(Chooser()->itemText(0), QStringLiteral("(nenhum)"));
  // One entry more than the catalogue has devices, for "(nenhum)" at index 0.
  EXPECT_EQ(Chooser()->count(), 1 + static_cast<int>(prombin::catalogue::Devices().size()));
  EXPECT_EQ(BlankBox()->currentText(), QString());
  // A blank byte means nothing without a chip to fill, so the box is empty and can't be used.
  EXPECT_FALSE(BlankBox()->isEnabled());
  EXPECT_EQ(Fit(), QString());
  EXPECT_EQ(Control<QLabel>("LBCHIP")->text(), QStringLiteral("&Chip:"));
  EXPECT_EQ(Control<QLabel>("LBBRANCO")->text(), QStringLiteral("Branco:"));
  for (const char* name : {"CBCHIP", "CBBRANCO"})
    EXPECT_FALSE(Control(name)->toolTip().isEmpty()) << name;
  // Under the status line, nothing above it moved.
  EXPECT_GE(Chooser()->geometry().top(), Control("LBSTATUS")->geometry().bottom());
  // The row must also end inside the window, not just start below the status line.
  EXPECT_LE(Chooser()->geometry().bottom(), form.height());
  Items({k8});
  // Without a chip there is no size to fill, so 16 digits give exactly 8 bytes.
  EXPECT_EQ(Generated(), k8Bytes);
}

// One case of choosing a chip and then generating: the state before, what is typed, and what the
// controls and the file must then be.
struct GenerateRow {
  const char* name;
  const char* typed;      // into the chooser, then Enter
  const char* blank;      // the user's own blank, or nullptr
  bool startFourBits;     // the "4 bits" target before the chip is chosen
  const char* part;       // what the chooser then shows
  const char* blankShown; // the blank box then
  bool eightBitsAfter;    // the "8 bits" target afterwards
  Bytes expected;         // Generate's file for k8 added after the choice
};
// The row's name in the test's listing, not its bytes.
void PrintTo(const GenerateRow& row, std::ostream* out) { *out << row.name; }

// Joins the window fixture with the table's rows; each row runs as a test of its own with a fresh
// window.
class GenerateWithChip : public ChipTest, public ::testing::WithParamInterface<GenerateRow> {};

// Sets the target, chooses the chip and perhaps a blank, checks the controls, and only then adds
// an item and compares the generated file byte for byte.
TEST_P(GenerateWithChip, PadsToTheChipWithItsBlank) {
  const GenerateRow& row = GetParam();
  Control<QAbstractButton>(row.startFourBits ? "RB4B" : "RB8B")->setChecked(true);
  // Made before the chip is chosen and tied to clicked, which setChecked does not emit, so what it
  // counts is a real click on "8 bits" during the choice.
  QSignalSpy clicked(Control<QAbstractButton>("RB8B"), &QAbstractButton::clicked);
  ChooseChip(row.typed);
  if (row.blank) ChooseBlank(row.blank);
  EXPECT_EQ(Chooser()->currentText(), QString::fromLatin1(row.part));
  EXPECT_EQ(BlankBox()->currentText(), QString::fromLatin1(row.blankShown));
  EXPECT_EQ(Control<QAbstractButton>("RB8B")->isChecked(), row.eightBitsAfter);
  // The 4-bit part clicks "8 bits" as the user would; an 8-bit part touches nothing.
  EXPECT_EQ(clicked.count(), row.startFourBits && row.eightBitsAfter ? 1 : 0);
  Items({k8});
  // An item of 16 digits is expected to give the same 8 bytes under either target, so the rows'
  // files differ in their padding alone.
  EXPECT_EQ(Generated(), row.expected);
  // The single message belongs to Generate; choosing the chip and the blank must add none.
  EXPECT_EQ(dialogs.messages.size(), 1);
}

// The padding counts are the part's size less the 8 bytes of the item: 32 - 8 = 24 for the 82S123,
// 256 - 8 = 248 for the TBP28L22 and 82S129, 2048 - 8 = 2040 for the 2716 and 1024 - 8 = 1016 for
// the 82S181. Two rows type another name, "n82s129n" and "27C16-15", and expect the chooser to
// show the catalogue's own.
INSTANTIATE_TEST_SUITE_P(
    Rows, GenerateWithChip,
    ::testing::Values(GenerateRow{"none", "(nenhum)", nullptr, false, "(nenhum)", "", true,
                                  k8Bytes},
                      GenerateRow{"blank0", "82S123", nullptr, false, "82S123", "00", true,
                                  Joined(k8Bytes, Repeated(24, 0x00))},
                      GenerateRow{"blankF", "TBP28L22", nullptr, false, "TBP28L22", "FF", true,
                                  Joined(k8Bytes, Repeated(248, 0xFF))},
                      GenerateRow{"makersName", "n82s129n", nullptr, true, "82S129", "00", true,
                                  Joined(k8Bytes, Repeated(248, 0x00))},
                      GenerateRow{"eightBitPartKeepsTarget", "27C16-15", nullptr, true, "2716",
                                  "FF", false, Joined(k8Bytes, Repeated(2040, 0xFF))},
                      GenerateRow{"blankChangedByUser", "2716", "00", false, "2716", "00", true,
                                  Joined(k8Bytes, Repeated(2040, 0x00))},
                      GenerateRow{"unknownBlankGiven", "82S181", "FF", false, "82S181", "FF", true,
                                  Joined(k8Bytes, Repeated(1016, 0xFF))}),
    [](const auto& info) { return std::string(info.param.name); });

// Only another part resets the blank byte and the target the user set; the
// part chosen again, by any of its names or from the list, and a name the
// catalogue does not know change nothing (the latter but for its message).
TEST_F(ChipTest, ChoosingTheChosenPartOrAnUnknownNameKeepsTheUsersBlankAndTarget) {
  // The state under test is the pair of blank box and target, so "8 bits" is looked up once and
  // read after every step.
  auto* eightBits = Control<QAbstractButton>("RB8B");
  const auto fromList = [&] { // Alt+C, Alt+Down, Enter on the part the list opens at
    QTest::keyClick(&form, Qt::Key_C, Qt::AltModifier);
    // Offscreen nothing grabs the keys, so the completer's list outlives the
    // Enter that took the part; the user's Enter closes it.
    Chooser()->completer()->popup()->hide();
    // Alt+Down opens the combo box's own list, which is a different popup from the completer's.
    // The assertions on either side make sure that the Enter went to an open list and closed it.
    QTest::keyClick(Chooser()->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(Chooser()->view()->isVisible());
    QTest::keyClick(Chooser()->view(), Qt::Key_Return);
    ASSERT_FALSE(Chooser()->view()->isVisible());
  };
  // The expected blank is asked of the catalogue instead of being written into the table. An
  // unknown blank becomes the empty text the box shows. The part must exist, as the device found
  // is used without a check.
  const auto blankOf = [](const char* part) {
    const auto blank = prombin::catalogue::BlankByte(*prombin::catalogue::FindDevice(part).device);
    return !blank ? QString() : *blank == 0 ? QStringLiteral("00") : QStringLiteral("FF");
  };
  // An action and the whole state expected after it. The messages field is the running total since
  // the test began, not the number this step adds.
  struct Step {
    const char* name;
    std::function<void()> action;
    const char* part;
    QString blank;
    bool eightBits;
    int messages;
  };
  // The order matters, as each step starts from what the one before left. The user's 00 on the
  // 2716 has to last through four more steps until the 2732 replaces it, and "4 bits" on the
  // 82S129 through three until the 74S287 clicks "8 bits" again.
  const Step steps[] = {
      {"2716", [&] { ChooseChip("2716"); }, "2716", "FF", true, 0},
      {"the user's blank", [&] { ChooseBlank("00"); }, "2716", "00", true, 0},
      {"2716 again from the list", fromList, "2716", "00", true, 0},
      {"2716 typed again", [&] { ChooseChip("2716"); }, "2716", "00", true, 0},
      {"another name of 2716", [&] { ChooseChip("27C16-15"); }, "2716", "00", true, 0},
      {"an unknown name", [&] { ChooseChip("27160"); }, "2716", "00", true, 1},
      {"another part", [&] { ChooseChip("2732"); }, "2732", blankOf("2732"), true, 1},
      {"a 4-bit part", [&] { ChooseChip("82S129"); }, "82S129", "00", true, 1},
      {"the user's target", [&] { Control<QAbstractButton>("RB4B")->click(); }, "82S129", "00",
       false, 1},
      {"an unknown name", [&] { ChooseChip("82S192"); }, "82S129", "00", false, 2},
      {"82S129 again from the list", fromList, "82S129", "00", false, 2},
      {"82S129 typed again", [&] { ChooseChip("82s129"); }, "82S129", "00", false, 2},
      {"another 4-bit part", [&] { ChooseChip("74S287"); }, "74S287", "00", true, 2},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.action();
    // Stops the test here instead of letting the next line use a null device.
    ASSERT_NE(form.Chip().Device(), nullptr);
    EXPECT_EQ(form.Chip().Device()->part, step.part);
    EXPECT_EQ(Chooser()->currentText(), QString::fromLatin1(step.part));
    EXPECT_EQ(BlankBox()->currentText(), step.blank);
    EXPECT_EQ(eightBits->isChecked(), step.eightBits);
    EXPECT_EQ(dialogs.messages.size(), step.messages);
  }
  // What Generate pads with is the blank box's, once more after an unknown name.
  ChooseBlank("FF");
  // The 74S287 is still chosen with FF set over its own 00. The unknown name must not bring the 00
  // back, so the 256-byte file ends in 248 bytes of FF.
  ChooseChip("27160");
  Items({k8});
  EXPECT_EQ(Generated(), Joined(k8Bytes, Repeated(248, 0xFF)));
}

TEST_F(ChipTest, ExactFitAndOverflowAndUnknownBlankAreRefusedBeforeTheDialog) {
  ChooseChip("82S123"); // 32 bytes, blank 0
  // Four items of 8 bytes fill the 32 exactly. A full chip still fits: the line is not red and the
  // file gets no padding.
  Items({k8, k8, k8, k8});
  EXPECT_EQ(Fit(), QStringLiteral("32 de 32 bytes"));
  EXPECT_FALSE(FitIsRed());
  EXPECT_EQ(Generated(), Joined(Joined(k8Bytes, k8Bytes), Joined(k8Bytes, k8Bytes)));

  // Eight digits are 4 bytes, which makes 36 and puts the image 4 over.
  Items({QStringLiteral("12345678")}); // 4 bytes more
  EXPECT_EQ(Fit(), QStringLiteral("excede o 82S123 em 4 bytes"));
  EXPECT_TRUE(FitIsRed());
  dialogs.messages.clear();
  // The Generate above that succeeded has left a proposed name here; cleared, the list shows
  // whether the dialog was asked again.
  dialogs.proposedNames.clear();
  EXPECT_TRUE(Generated().empty());
  // Uses the counter as Generated left it, so this is the name the refused call would have
  // written.
  EXPECT_FALSE(fs::exists(folder.path() / ("gen" + std::to_string(files) + ".bin")));
  EXPECT_TRUE(dialogs.proposedNames.isEmpty()); // no save dialog
  EXPECT_EQ(dialogs.messages,
            QStringList{QStringLiteral("A imagem tem 36 bytes e o 82S123 guarda 32 bytes.\r"
                                       "Nenhum arquivo foi gravado.")});

  ChooseChip("82S181"); // blank unconfirmed
  EXPECT_EQ(BlankBox()->currentText(), QString());
  // Fit and blank are separate checks: 36 bytes go into 1024, so the line is not red, although
  // Generate refuses below for want of a blank byte.
  EXPECT_EQ(Fit(), QStringLiteral("36 de 1024 bytes"));
  EXPECT_FALSE(FitIsRed());
  dialogs.messages.clear();
  EXPECT_TRUE(Generated().empty());
  EXPECT_TRUE(dialogs.proposedNames.isEmpty());
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral(
                                  "O valor de branco do 82S181 não é conhecido.\r"
                                  "Escolha 00 ou FF em \"Branco:\"; nenhum arquivo foi gravado.")});
}

TEST_F(ChipTest, FitNamesTheFirstPackedItemOfAFourBitPart) {
  ChooseChip("82S129");
  // 16 digits give 8 bytes and the two shorter items 4 each, 16 in all. Items 2 and 3 both fail to
  // fit; the line names the first, counting from 1.
  Items({k8, QStringLiteral("1A2B3C4D"), QStringLiteral("12345678")});
  EXPECT_EQ(Fit(), QStringLiteral("16 de 256 bytes; item 2 (8 dígitos) não cabe"));
  EXPECT_TRUE(FitIsRed());
  // Row 1 is item 2. With it gone, the third item moves up and is reported as item 2, and the
  // total falls to 8 + 4 = 12.
  form.Workbench().List()->setCurrentRow(1);
  form.Workbench().DeleteSelected();
  EXPECT_EQ(Fit(), QStringLiteral("12 de 256 bytes; item 2 (8 dígitos) não cabe"));
  ChooseChip("(nenhum)");
  EXPECT_EQ(Fit(), QString());
  EXPECT_FALSE(FitIsRed());
}

// The figures of the file Generate writes, with zlib's own CRC-32 and the
// line's thousands separator.
QString FactsOf(const Bytes& image) {
  // Digits are put in upper case and filled with zeros before the prefix is added, so that the "x"
  // stays small: 0x3B8 in four digits gives "0x03B8".
  const auto hex = [](qulonglong value, int digits) {
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, '0');
  };
  QString size = QString::number(image.size());
  // Works from the right, so earlier insertions do not shift later ones: "2048" has 4 digits, the
  // dot goes in at 1 and gives "2.048". With three digits or fewer the loop does not run.
  for (auto at = size.size() - 3; at > 0; at -= 3) size.insert(at, QLatin1Char('.'));
  // The unsigned start value sets the type of the sum; a byte-sized one would wrap at 256. The
  // mask then keeps the low 16 bits: 0x3B8 plus 2040 times 0xFF is 0x7F3C0, shown as 0xF3C0.
  const unsigned sum = std::accumulate(image.begin(), image.end(), 0u) & 0xFFFF;
  // The inner call, with Z_NULL, returns zlib's starting value for the CRC.
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), image.data(), static_cast<uInt>(image.size()));
  return QStringLiteral("%1 bytes  soma %2  CRC-32 %3").arg(size, hex(sum, 4), hex(crc, 8));
}

// With a chip the line's size, sum and CRC-32 are those of the padded file;
// where Generate pads nothing (no blank byte, an image too large) the list's own.
TEST_F(ChipTest, StatusLineTellsTheFileGenerateWrites) {
  Items({QStringLiteral("11AA22BB33CC44DD")});
  // Written out as text, this line and the next check pin the figures without help from FactsOf,
  // which the later checks rely on.
  EXPECT_EQ(Status(), QStringLiteral("8 bytes  soma 0x03B8  CRC-32 0x0DC7E3C7"));
  ChooseChip("2716");
  EXPECT_EQ(Status(),
            QStringLiteral("2.048 bytes  soma 0xF3C0  CRC-32 0xBCE3DEB5  8 de 2048 bytes"));
  // The expected figures come from the file Generate has just written, so line and file are held
  // against each other. The count after them is still that of the list, 8 bytes, not of the padded
  // image.
  EXPECT_TRUE(Status().startsWith(FactsOf(Generated()) + QStringLiteral("  8 de")))
      << Status().toStdString();
  ChooseBlank("00");
  EXPECT_TRUE(Status().startsWith(FactsOf(Generated()) + QStringLiteral("  8 de")))
      << Status().toStdString();
  Items({k8});
  EXPECT_TRUE(Status().startsWith(FactsOf(Generated()) + QStringLiteral("  16 de")))
      << Status().toStdString();

  // The bytes of both items with no padding, for the cases below where the line falls back to the
  // list's own figures.
  const Bytes list = Joined(Bytes{0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD}, k8Bytes);
  ChooseChip("82S181"); // no blank byte: nothing is padded, nothing written
  EXPECT_TRUE(Generated().empty());
  EXPECT_TRUE(Status().startsWith(FactsOf(list) + QStringLiteral("  16 de")))
      << Status().toStdString();
  ChooseChip("82S123"); // 32 bytes
  // 16 bytes in the list and 24 more make 40, over the 32 of the 82S123, so the figures must be
  // those of the 40 bytes unpadded.
  Items({k8, k8, k8});
  EXPECT_TRUE(Status().startsWith(FactsOf(Joined(list, Joined(k8Bytes, Joined(k8Bytes, k8Bytes)))) +
                                  QStringLiteral("  excede")))
      << Status().toStdString();
  ChooseChip("(nenhum)");
  // Compared whole, not by its start: without a chip nothing may follow the CRC.
  EXPECT_EQ(Status(), FactsOf(Generated()));
}

TEST_F(ChipTest, TypingNarrowsTheChooserAndEnterTakesThePart) {
  // Reads the names from the completer's model. Should that be of another type, the empty list
  // makes the comparison fail instead of crashing the test.
  const auto offered = [&] {
    auto* model = qobject_cast<QStringListModel*>(Chooser()->completer()->model());
    return model ? model->stringList() : QStringList{};
  };
  Chooser()->lineEdit()->setFocus();
  Chooser()->lineEdit()->clear();
  // Typed in small letters, while the parts offered have capitals: the match must not depend on
  // case.
  QTest::keyClicks(Chooser()->lineEdit(), QStringLiteral("82s12"));
  EXPECT_TRUE(Chooser()->completer()->popup()->isVisible());
  EXPECT_EQ(offered(), (QStringList{"82S123", "82S129"}));
  // Added to what is already there, so the field now reads "82s129" and one part remains.
  QTest::keyClicks(Chooser()->lineEdit(), QStringLiteral("9"));
  EXPECT_EQ(offered(), QStringList{"82S129"});
  // Another name of a part narrows to it too.
  form.ChipRow().Narrow(QStringLiteral("82s126"));
  EXPECT_EQ(offered(), QStringList{"82S129"});

  // This text fits both the 82S123 and the 82S129; Enter takes the first of those offered.
  ChooseChip("82s12"); // the part the text narrows to
  EXPECT_EQ(Chooser()->currentText(), QStringLiteral("82S123"));
  EXPECT_EQ(form.Chip().Device()->part, "82S123");

  dialogs.messages.clear();
  ChooseChip("82S192");
  EXPECT_EQ(form.Chip().Device()->part, "82S123"); // kept
  EXPECT_EQ(Chooser()->currentText(), QStringLiteral("82S123"));
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages.first().startsWith(
      QStringLiteral("Chip desconhecido: 82S192.\rParecidos: 82S129")))
      << dialogs.messages.first().toStdString();

  // Left without Enter: the chip stays, and the chooser says which.
  Chooser()->lineEdit()->setFocus();
  QTest::keyClicks(Chooser()->lineEdit(), QStringLiteral("27C"));
  // Moving the focus away is what ends this entry, so the half-typed text has to give way to the
  // chosen part without Enter.
  List()->setFocus();
  EXPECT_EQ(form.Chip().Device()->part, "82S123");
  EXPECT_EQ(Chooser()->currentText(), QStringLiteral("82S123"));

  // Enter on an empty field takes the chip away, as choosing "(nenhum)" does.
  ChooseChip("");
  EXPECT_EQ(form.Chip().Device(), nullptr);
  EXPECT_EQ(Chooser()->currentText(), QStringLiteral("(nenhum)"));
}

// --- export ---------------------------------------------------------------------------------

struct ExportRow {
  const char* name;
  const char* chip;      // nullptr: none
  const char* file;      // as typed
  // True for S-record, false for Intel HEX. It counts where the typed name has no extension that
  // decides.
  bool sRecordChosen;    // the type chosen in the dialog
  // Names the format srec_cat must read the file as, so a file written in the wrong one fails the
  // conversion.
  const char* srecInput; // srec_cat's reading of it
};
// The row's name in the test's listing, not its bytes.
void PrintTo(const ExportRow& row, std::ostream* out) { *out << row.name; }

// The window fixture run once for each row of the export table.
class ExportTest : public ChipTest, public ::testing::WithParamInterface<ExportRow> {};

// A round trip through another program: the export is turned back into plain binary and must equal
// the file Generate writes from the same list and chip, padding included.
TEST_P(ExportTest, SrecCatReadsBackWhatGenerateWrites) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  const ExportRow& row = GetParam();
  if (row.chip) ChooseChip(row.chip);
  // 8 + 4 + 8 = 20 bytes; for the TBP28L22 another 236 bytes of padding belong in the exported
  // file.
  Items({k8, QStringLiteral("1A2B3C4D"), k8});
  const Bytes generated = Generated();
  ASSERT_FALSE(generated.empty());

  // Both the path and the type have to be set before Ctrl+E, which asks for them.
  dialogs.exportChoice = TExportChoice{File(row.file), row.sRecordChosen};
  dialogs.messages.clear();
  QTest::keyClick(List(), Qt::Key_E, Qt::ControlModifier);
  ASSERT_TRUE(fs::exists(folder.path() / row.file)); // the name as typed, nothing added
  EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("Arquivo salvo em:\r") + File(row.file)});
  SrecCat(Quoted(row.file) + " " + row.srecInput, Quoted("back.bin") + " -binary");
  EXPECT_EQ(ReadBytes(folder.path() / "back.bin"), generated);
}

// In hexNoChip, srecNoChip and srecChip the type chosen contradicts the extension, which has to
// win. The two names without an extension differ in the chosen type, and so in the format
// expected.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExportTest,
    ::testing::Values(ExportRow{"hexNoChip", nullptr, "out.hex", true, "-intel"},
                      ExportRow{"srecNoChip", nullptr, "out.S19", false, "-motorola"},
                      ExportRow{"hexChip", "TBP28L22", "out.ihx", false, "-intel"},
                      ExportRow{"srecChip", "2732", "out.mot", false, "-motorola"},
                      ExportRow{"noExtensionSrec", "82S123", "saida", true, "-motorola"},
                      ExportRow{"noExtensionHex", nullptr, "saida", false, "-intel"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChipTest, ExportIsDisabledWhileTheListIsEmptyAndNeverReplacesAFile) {
  QAction* exportAction = form.Export().Action();
  EXPECT_EQ(exportAction->text(), QStringLiteral("Exportar HEX ou S-record..."));
  EXPECT_EQ(exportAction->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_E));
  EXPECT_FALSE(exportAction->isEnabled());
  Items({k8});
  EXPECT_TRUE(exportAction->isEnabled());

  // One byte that no export would write by itself, so any change to the file shows.
  Write("kept.hex", {'x'});
  dialogs.exportChoice = TExportChoice{File("kept.hex"), false};
  form.Export().Export();
  EXPECT_EQ(ReadBytes(folder.path() / "kept.hex"), Bytes{'x'});
  EXPECT_EQ(dialogs.messages.back(),
            QStringLiteral("Este arquivo já existe.\rEscolha outro nome."));

  ChooseChip("82S131"); // no blank known: refused before the dialog
  // The dialog is given a usable answer on purpose: if the refusal came too late, never.hex would
  // be written and the next check would fail.
  dialogs.exportChoice = TExportChoice{File("never.hex"), false};
  form.Export().Export();
  EXPECT_FALSE(fs::exists(folder.path() / "never.hex"));
  EXPECT_TRUE(dialogs.messages.back().startsWith(QStringLiteral("O valor de branco do 82S131")));
}

TEST(ExportFormat, TheTypedExtensionDecidesElseTheChosenType) {
  using prombin::formats::TFormat;
  // The rows cover extensions in small and capital letters, each set against the chosen type. An
  // extension that names neither format, as in "a.bin", leaves the choice to the type, and the dot
  // in "dir.s19/a" belongs to the folder, not to the file name.
  struct Row {
    const char* path;
    bool sRecord;
    TFormat format;
  } rows[] = {{"a.hex", true, TFormat::fmIntelHex},  {"a.IHX", true, TFormat::fmIntelHex},
              {"a.s19", false, TFormat::fmSRecord},  {"a.S28", false, TFormat::fmSRecord},
              {"a.s37", false, TFormat::fmSRecord},  {"a.srec", false, TFormat::fmSRecord},
              {"a.mot", false, TFormat::fmSRecord},  {"a", true, TFormat::fmSRecord},
              {"a.bin", false, TFormat::fmIntelHex}, {"dir.s19/a", false, TFormat::fmIntelHex}};
  for (const Row& row : rows)
    EXPECT_EQ(ExportFormat(QString::fromLatin1(row.path), row.sRecord), row.format) << row.path;
}

// --- import ---------------------------------------------------------------------------------

struct ImportRow {
  const char* name;
  const char* chip; // nullptr: none
  // The srec_cat option for the format the file is written in.
  const char* output;
  QStringList items;   // nothing when refused
  // Null marks a row whose import succeeds; otherwise it is what follows the file's path in the
  // message.
  const char* problem; // the message's end when refused
};
// The row's name in the test's listing, not its bytes.
void PrintTo(const ImportRow& row, std::ostream* out) { *out << row.name; }

// The window fixture run once for each row of the import table.
class ImportTest : public ChipTest, public ::testing::WithParamInterface<ImportRow> {};

// 8 bytes at 0, nothing at 8..15, 8 bytes at 16: the gap takes the chip's blank.
TEST_P(ImportTest, SrecCatFilesWithAGap) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  const ImportRow& row = GetParam();
  Write("a.bin", k8Bytes);
  Write("b.bin", {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10});
  // The offset applies to b.bin alone and moves its bytes to 0x0010..0x0017, leaving the addresses
  // between the two files without data.
  SrecCat(Quoted("a.bin") + " -binary " + Quoted("b.bin") + " -binary -offset 16",
          Quoted("in.txt") + " " + row.output);
  if (row.chip) ChooseChip(row.chip);
  dialogs.messages.clear();
  dialogs.openPath = File("in.txt"); // recognised by content, not by name
  QTest::keyClick(List(), Qt::Key_O, Qt::ControlModifier);
  // The whole list is compared, so a refused import must leave it empty, without even the 8 bytes
  // that came before the gap.
  QStringList items;
  for (int i = 0; i < List()->count(); ++i) items << List()->item(i)->text();
  EXPECT_EQ(items, row.items);
  // A refusal must give exactly one message, with the path between its heading and the reason; a
  // success must give none.
  if (row.problem) {
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(), QStringLiteral("Nada foi importado.\r") + File("in.txt") +
                                            QString::fromUtf8(row.problem));
  } else {
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
  }
}

// The filled rows expect three items of 8 bytes, the middle one made of the blank byte. Without a
// chip, and with the 82S131 whose blank is not known, there is nothing to fill with and the same
// message names the gap by its first and last address.
INSTANTIATE_TEST_SUITE_P(
    Rows, ImportTest,
    ::testing::Values(
        ImportRow{
            "hexBlank0", "82S123", "-intel", {k8, "0000000000000000", "FEDCBA9876543210"}, nullptr},
        ImportRow{"srecBlankF",
                  "2716",
                  "-motorola",
                  {k8, "FFFFFFFFFFFFFFFF", "FEDCBA9876543210"},
                  nullptr},
        ImportRow{"hexNoChip",
                  nullptr,
                  "-intel",
                  {},
                  ": sem dados em 0x0008–0x000F: uma lacuna pede um valor de preenchimento"},
        ImportRow{"srecNoBlank",
                  "82S131",
                  "-motorola",
                  {},
                  ": sem dados em 0x0008–0x000F: uma lacuna pede um valor de preenchimento"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChipTest, ImportOfAWholeHexFileWithoutChipAndOfAFaultyOne) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  // 16 bytes, which the import splits into two items of 16 digits.
  Write("a.bin", Joined(k8Bytes, k8Bytes));
  SrecCat(Quoted("a.bin") + " -binary", Quoted("a.hex") + " -intel");
  dialogs.openPath = File("a.hex");
  form.Workbench().actImportarExecute();
  ASSERT_EQ(List()->count(), 2);
  EXPECT_EQ(List()->item(1)->text(), k8);

  // One data byte, 01 at address 0, with a wrong checksum: 01 + 00 + 00 + 00 + 01 + FF is 0x101,
  // whose low byte is not zero as Intel HEX requires.
  std::ofstream(folder.path() / "bad.hex") << ":0100000001FF\n";
  dialogs.openPath = File("bad.hex");
  form.Workbench().actImportarExecute();
  // Still the two items of the good file: a faulty one adds nothing.
  EXPECT_EQ(List()->count(), 2);
  ASSERT_FALSE(dialogs.messages.isEmpty());
  // The 1 after the path is the line at fault in the file.
  EXPECT_TRUE(dialogs.messages.back().startsWith(QStringLiteral("Nada foi importado.\r") +
                                                 File("bad.hex") + QStringLiteral(":1: ")))
      << dialogs.messages.back().toStdString();
}

// --- comparison -----------------------------------------------------------------------------

const QColor kRed(255, 128, 128);

// One comparison: the list and chip on one side, the bytes read back on the other, and the report
// and marks expected.
struct CompareRow {
  const char* name;
  const char* chip; // nullptr: none
  QStringList items;
  Bytes read;
  const char* status;
  // Rows count from 0, while the items in the status text count from 1.
  QList<int> marked; // rows
};
// The row's name in the test's listing, not its bytes.
void PrintTo(const CompareRow& row, std::ostream* out) { *out << row.name; }

// The window fixture run once for each row of the comparison table.
class CompareTest : public ChipTest, public ::testing::WithParamInterface<CompareRow> {};

// Ctrl+K compares the list with the file; the result is then checked in three places: the end of
// the status line, the current row, and the colour and tooltip of each item.
TEST_P(CompareTest, MarksTheDifferingItems) {
  const CompareRow& row = GetParam();
  if (row.chip) ChooseChip(row.chip);
  Items(row.items);
  Write("read.bin", row.read);
  dialogs.openPath = File("read.bin");
  dialogs.messages.clear();
  QTest::keyClick(List(), Qt::Key_K, Qt::ControlModifier);
  EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
  EXPECT_TRUE(Status().endsWith(QStringLiteral("  ") + QString::fromUtf8(row.status)))
      << Status().toStdString();
  // The comparison moves to the first marked item, or leaves no current item when all agree.
  EXPECT_EQ(List()->currentRow(), row.marked.isEmpty() ? -1 : row.marked.first());
  List()->setCurrentRow(-1); // the current item is painted in the selection's colours
  QList<int> marked;
  for (int i = 0; i < List()->count(); ++i) {
    const bool red = Painted(i) == kRed;
    // Colour and tooltip must agree: a "Lido" line on a red item, and none on any other.
    EXPECT_EQ(TipOf(i).contains(QStringLiteral("\nLido: ")), red) << i;
    if (red) marked << i;
  }
  EXPECT_EQ(marked, row.marked);
}

// Items made of one repeated byte, so a differing block stands out in the table below.
const QString kA = QStringLiteral("1111111111111111");
const QString kB = QStringLiteral("2222222222222222");
const QString kZ = QStringLiteral("0102030405060708"); // a 4-bit part's words
const Bytes kABytes = Repeated(8, 0x11);
const Bytes kBBytes = Repeated(8, 0x22);
const Bytes kZBytes{1, 2, 3, 4, 5, 6, 7, 8};

// With a 4-bit part the low halves alone count: 0xF1 agrees with 0x01, but 0xF9 differs from 0x08.
// In "shorter" 10 bytes were read, so item 2 lacks six bytes and item 3 all of them, and both are
// marked. Past the list the bytes are held against the chip's blank without marking an item: in
// "nonBlankPastTheList" 8 + 4 = 12 puts the first at 0x000C, and in "oneNonBlankByte" 8 + 20 = 28
// puts it at 0x001C.
INSTANTIATE_TEST_SUITE_P(
    Rows, CompareTest,
    ::testing::Values(
        CompareRow{"equal", nullptr, {kA, kB}, Joined(kABytes, kBBytes), "leitura igual", {}},
        CompareRow{"oneItemOff",
                   nullptr,
                   {kA, kB, kA},
                   Joined(Joined(kABytes, Repeated(8, 0x23)), kABytes),
                   "leitura: 1 item difere (primeiro: item 2)",
                   {1}},
        CompareRow{
            "highHalvesF",
            "82S129",
            {kZ},
            Joined(Bytes{0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8}, Repeated(248, 0xF0)),
            "leitura igual",
            {}},
        CompareRow{"lowHalfOff",
                   "82S129",
                   {kZ, kZ},
                   Joined(Joined(kZBytes, Bytes{1, 2, 3, 4, 5, 6, 7, 0xF9}), Repeated(240, 0)),
                   "leitura: 1 item difere (primeiro: item 2)",
                   {1}},
        CompareRow{
            "shorter",
            nullptr,
            {kA, kB, kA},
            Joined(kABytes, Bytes{0x22, 0x22}),
            "leitura: 2 itens diferem (primeiro: item 2); a leitura tem 10 bytes, a imagem 24",
            {1, 2}},
        CompareRow{"longer",
                   nullptr,
                   {kA},
                   Joined(kABytes, kBBytes),
                   "leitura igual; a leitura tem 16 bytes, a imagem 8",
                   {}},
        CompareRow{
            "nonBlankPastTheList",
            "82S123",
            {kA},
            Joined(Joined(kABytes, Repeated(4, 0)), Joined(Bytes{0x40, 0, 0x01}, Repeated(17, 0))),
            "leitura igual; 2 bytes não brancos depois da lista (primeiro em 0x000C)",
            {}},
        CompareRow{"oneNonBlankByte",
                   "82S123",
                   {kA},
                   Joined(kABytes, Joined(Repeated(20, 0), Joined(Bytes{0x08}, Repeated(3, 0)))),
                   "leitura igual; 1 byte não branco depois da lista (primeiro em 0x001C)",
                   {}},
        CompareRow{"sizesGrouped",
                   nullptr,
                   QStringList(125, kA),
                   Joined(Repeated(1000, 0x11), Repeated(4, 0)),
                   "leitura igual; a leitura tem 1.004 bytes, a imagem 1.000",
                   {}},
        CompareRow{"chipReadTooShort",
                   "82S123",
                   {kA},
                   kABytes,
                   "leitura igual; a leitura tem 8 bytes, a imagem 32",
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Whole when laid out as the label lays it out: wrapped at its width, within its height.
bool ShownWhole(const QLabel* label) {
  // The text is measured in the label's own width but with ample height, so that it wraps as in
  // the label and the height it needs can be compared. The width is checked too, since a word
  // longer than the line can't be wrapped.
  const QRect room = label->contentsRect();
  const QRect needed = label->fontMetrics().boundingRect(
      QRect(0, 0, room.width(), 10000), Qt::TextWordWrap | Qt::AlignLeft, label->text());
  // isHidden tells whether the label itself was hidden, whatever the state of the window around
  // it.
  return !label->isHidden() && needed.width() <= room.width() && needed.height() <= room.height();
}

TEST_F(ChipTest, AReportTooLongForTheStatusLineIsShownWholeBesideTheChipRow) {
  auto* status = Control<QLabel>("LBSTATUS");
  auto* overflow = Control<QLabel>("LBRELATO");
  // Kept from before the report, to show later that the status line has not moved or grown.
  const QRect line = status->geometry();
  ChooseChip("82S123");
  Items({kA, kB, kA});
  // 10 bytes against the 32 of the chip give a report with both parts, differing items and sizes,
  // which makes it long.
  Write("read.bin", Joined(kABytes, Bytes{0x22, 0x22}));
  dialogs.openPath = File("read.bin");
  QTest::keyClick(List(), Qt::Key_K, Qt::ControlModifier);
  const QString report = QStringLiteral(
      "leitura: 2 itens diferem (primeiro: item 2); a leitura tem 10 bytes, a imagem 32");
  // The status line keeps its place and its whole text; what it paints ends before the report.
  EXPECT_TRUE(Status().endsWith(QStringLiteral("  ") + report)) << Status().toStdString();
  EXPECT_EQ(status->geometry(), line);
  // Makes sure that the case is the one meant: the text really is wider than the line.
  EXPECT_GT(status->fontMetrics().horizontalAdvance(Status()), status->contentsRect().width());
  EXPECT_EQ(status->toolTip(), Status());
  EXPECT_TRUE(overflow->text().endsWith(report)) << overflow->text().toStdString();
  // The second label holds the tail of the line. Cutting that many characters from the end must
  // leave no "leitura" behind, or the report would be split between the two labels.
  EXPECT_FALSE(Status().left(Status().size() - overflow->text().size()).contains("leitura"));
  EXPECT_TRUE(ShownWhole(overflow)) << overflow->text().toStdString();
  // Right of the chip row, inside the window, over no other control.
  EXPECT_GT(overflow->geometry().left(), BlankBox()->geometry().right());
  EXPECT_LE(overflow->geometry().bottom(), form.height());
  EXPECT_GE(overflow->geometry().top(), status->geometry().bottom());
  // What fits stays on the line alone.
  List()->setFocus();
  // Esc takes the report away, after which the rest fits the line again.
  QTest::keyClick(List(), Qt::Key_Escape);
  // Waits with the events running, so the label need not be hidden the moment the key is handled.
  EXPECT_TRUE(QTest::qWaitFor([&] { return overflow->isHidden(); })) << Status().toStdString();
  EXPECT_EQ(status->toolTip(), QString());
}

TEST_F(ChipTest, F8GoesThroughTheMarksAndAChangeOrEscTakesThemAway) {
  Items({kA, kA, kA, kA, kA});
  Write("read.hex", {}); // replaced below by srec_cat when present
  // Blocks A, B, A, B, B against five items of A, so items 2, 4 and 5 differ.
  Write("read.bin", Joined(Joined(Joined(kABytes, kBBytes), Joined(kABytes, kBBytes)), kBBytes));
  dialogs.openPath = File("read.bin");
  form.ReadBack().Compare();
  EXPECT_TRUE(Status().endsWith(QStringLiteral("leitura: 3 itens diferem (primeiro: item 2)")));
  // Item 2 starts after the 8 bytes of item 1, hence the addresses 0x0008 to 0x000F.
  EXPECT_EQ(TipOf(1), QStringLiteral("Item 2: bytes 0x0008-0x000F\nLido: 22 22 22 22 22 22 22 22"));
  // Starts with the row the comparison itself went to. From row 1, three F8 reach 3, 4 and, past
  // the last mark, 1 again; two Shift+F8 then go back round to 4 and to 3.
  QList<int> order{List()->currentRow()};
  for (int i = 0; i < 3; ++i) {
    QTest::keyClick(List(), Qt::Key_F8);
    order << List()->currentRow();
  }
  for (int i = 0; i < 2; ++i) {
    QTest::keyClick(List(), Qt::Key_F8, Qt::ShiftModifier);
    order << List()->currentRow();
  }
  EXPECT_EQ(order, (QList<int>{1, 3, 4, 1, 4, 3}));
  // From the item the user selected, wrapping: item 5, F8: item 2; item 1, Shift+F8: item 5.
  const struct {
    int clicked;
    bool back;
    int reached;
  } steps[] = {{4, false, 1}, {0, true, 4}, {2, false, 3}, {2, true, 1}, {1, false, 3}};
  // The marks are on rows 1, 3 and 4. Row 2 has none, so F8 from there must find the next mark, 3,
  // and Shift+F8 the one before, 1.
  for (const auto& step : steps) {
    Click(step.clicked);
    ASSERT_EQ(List()->currentRow(), step.clicked);
    QTest::keyClick(List(), Qt::Key_F8, step.back ? Qt::ShiftModifier : Qt::NoModifier);
    EXPECT_EQ(List()->currentRow(), step.reached) << step.clicked << (step.back ? " back" : "");
  }
  // A comparison changes nothing in the list: undo still takes back the last add.
  EXPECT_EQ(List()->count(), 5);
  EXPECT_TRUE(form.Workbench().UndoStack()->canUndo());

  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_EQ(form.ReadBack().MarkCount(), 0);
  List()->setCurrentRow(-1);
  EXPECT_NE(Painted(1), kRed);
  EXPECT_FALSE(TipOf(1).contains(QStringLiteral("Lido")));
  EXPECT_FALSE(Status().contains(QStringLiteral("leitura")));

  // The open path is still set, so the same file is read again and the three marks come back.
  form.ReadBack().Compare();
  EXPECT_EQ(form.ReadBack().MarkCount(), 3);
  Items({kA}); // the list changes: the marks go
  EXPECT_EQ(form.ReadBack().MarkCount(), 0);
  List()->setCurrentRow(-1);
  for (int i = 0; i < List()->count(); ++i) EXPECT_NE(Painted(i), kRed) << i;
  EXPECT_FALSE(Status().contains(QStringLiteral("leitura")));

  // Esc takes "leitura igual" away too, with the size remark.
  Write("same.bin", Joined(Repeated(48, 0x11), Repeated(2, 0)));
  // Takes the path directly, where Compare gets it from the open dialog.
  form.ReadBack().CompareWith(File("same.bin"));
  EXPECT_TRUE(
      Status().endsWith(QStringLiteral("leitura igual; a leitura tem 50 bytes, a imagem 48")));
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Escape);
  EXPECT_FALSE(Status().contains(QStringLiteral("leitura")));
}

TEST_F(ChipTest, ComparisonReadsHexAndSRecordReadBacks) {
  if (!HaveSrecCat()) GTEST_SKIP() << "srec_cat (package srecord) is not installed";
  Items({kA, kB});
  // 0x20 against 0x22 in every byte of item 2, while item 1 agrees.
  Write("read.bin", Joined(kABytes, Repeated(8, 0x20)));
  for (const char* output : {"-intel", "-motorola"}) {
    SCOPED_TRACE(output);
    std::error_code ignored;
    // Takes away the file of the pass before, so that what is compared was written in this pass's
    // format. The error code keeps a failed removal from throwing.
    fs::remove(folder.path() / "read.txt", ignored);
    SrecCat(Quoted("read.bin") + " -binary", Quoted("read.txt") + " " + output);
    // The name is the same .txt for both formats, so it gives no hint which of them is inside.
    form.ReadBack().CompareWith(File("read.txt"));
    EXPECT_TRUE(Status().endsWith(QStringLiteral("leitura: 1 item difere (primeiro: item 2)")));
    // The tip shows the bytes decoded from the file, so it must read the same for both formats.
    EXPECT_EQ(TipOf(1),
              QStringLiteral("Item 2: bytes 0x0008-0x000F\nLido: 20 20 20 20 20 20 20 20"));
  }
}

} // namespace
