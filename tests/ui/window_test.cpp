// The real window, driven by key and mouse events with real ticks of Timer1.
// The dialogs are stood in for here; dialogs_test.cpp uses the real ones.

#include "helpers.h"

#include "ui/tedit.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace fs = std::filesystem;

namespace {

const QColor kGreen(128, 255, 128);
const QColor kRed(255, 128, 128);
const QColor kGrey(210, 210, 210);

QColor Base(const QWidget* control) { return control->palette().color(QPalette::Base); }

class WindowTest : public FormTest {
protected:
  // Waits until Timer1 has run one more tick.
  void Tick() {
    QSignalSpy spy(Control<QTimer>("Timer1"), &QTimer::timeout);
    ASSERT_TRUE(spy.wait(2000));
  }

  // Near the left edge: a radio button or check box reacts only on its indicator and text.
  void Click(const char* name) {
    QWidget* control = Control(name);
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(8, control->height() / 2));
  }

  void Type(const char* text) { QTest::keyClicks(Control("EDT4BITS"), QString::fromUtf8(text)); }

  QString Entry() { return Control<QLineEdit>("EDT4BITS")->text(); }
  QString EightBits() { return Control<QLineEdit>("EDTBIN")->text(); }

  QStringList Items() {
    QStringList items;
    auto* list = Control<QListWidget>("ListBox1");
    for (int row = 0; row < list->count(); ++row) items << list->item(row)->text();
    return items;
  }

  void AddItem(const char* entry) {
    Click("SpeedButton1");
    Type(entry);
    Tick();
    Click("BitBtn1");
  }

};

TEST_F(WindowTest, StoredDefinitionBeforeTheFirstTick) {
  // A second window, never given an event loop: no tick has run on it.
  TForm1 fresh(dialogs, [](std::exception_ptr) {});
  struct Row {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* text;
  };
  const Row rows[] = {
      {"ListBox1", "QListWidget", {408, 32, 224, 294}, nullptr},
      {"BitBtn1", "QPushButton", {16, 296, 373, 30}, "ADICIONAR VALOR -->"},
      {"EDTBIN", "TEdit", {233, 83, 156, 23}, ""},
      {"RadioGroup1", "QGroupBox", {16, 216, 373, 72}, " Dispositivo de destino (memória): "},
      {"RB4B", "QRadioButton", {8, 18, 357, 26}, "4 bits"},
      {"RB8B", "QRadioButton", {8, 44, 357, 26}, "8 bits"},
      {"lab8", "QLabel", {233, 64, 48, 15}, "8 bits"},
      {"EDT4BITS", "TEdit", {16, 83, 133, 23}, ""},
      {"Label2", "QLabel", {16, 64, 48, 15}, "4 bits"},
      {"convdados", "QGroupBox", {16, 128, 373, 72}, "Conversão de dados ( 4 bits --> 8bits ):"},
      {"RBZERO", "QRadioButton", {8, 18, 357, 26}, "Preencher com zero"},
      {"RBDADO", "QRadioButton", {8, 44, 357, 26}, "Replicar dado"},
      {"SpeedButton1", "QToolButton", {153, 83, 31, 23}, ""},
      {"Label3", "QLabel", {16, 16, 208, 15}, "Insira os dados em 4 bits:"},
      {"LBITENS", "QLabel", {408, 16, 48, 15}, "Itens:"},
      {"btndel", "QPushButton", {408, 336, 224, 30}, "Apagar item selecionado"},
      {"CBLIMPA", "QCheckBox", {16, 344, 292, 19}, "Limpar campo de entrada ao enviar."},
      {"btngerabin", "QPushButton", {16, 400, 616, 48}, "Gerar arquivo .BIN"},
      {"Label4", "QLabel", {16, 32, 304, 15}, "*Caracteres aceitos:  0123456789ABCDEF"},
      {"Button1", "QPushButton", {557, 4, 75, 25}, "Sobre"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* control = fresh.findChild<QWidget*>(QString::fromLatin1(row.name));
    ASSERT_NE(control, nullptr);
    EXPECT_STREQ(control->metaObject()->className(), row.kind);
    EXPECT_EQ(control->geometry(), row.geometry);
    if (row.text) {
      const char* property = qobject_cast<QGroupBox*>(control) ? "title" : "text";
      EXPECT_EQ(control->property(property).toString(), QString::fromUtf8(row.text));
    }
  }
  EXPECT_EQ(fresh.size(), QSize(648, 520)); // the chip row under the status line

  auto* entry = fresh.findChild<TEdit*>("EDT4BITS");
  auto* eightBits = fresh.findChild<TEdit*>("EDTBIN");
  EXPECT_EQ(Base(entry), kRed);
  EXPECT_EQ(Base(eightBits), kGrey);
  EXPECT_EQ(entry->maxLength(), 8);
  EXPECT_EQ(eightBits->maxLength(), 16);
  EXPECT_TRUE(entry->upperCase() && eightBits->upperCase());
  EXPECT_FALSE(entry->isReadOnly());
  EXPECT_TRUE(eightBits->isReadOnly());
  EXPECT_FALSE(fresh.findChild<QPushButton*>("btndel")->isEnabled());
  EXPECT_TRUE(fresh.findChild<QPushButton*>("btngerabin")->isEnabled());
  for (const char* on : {"RB8B", "RBDADO", "CBLIMPA"})
    EXPECT_TRUE(fresh.findChild<QAbstractButton*>(on)->isChecked()) << on;
  for (const char* off : {"RB4B", "RBZERO"})
    EXPECT_FALSE(fresh.findChild<QAbstractButton*>(off)->isChecked()) << off;

  auto* timer = fresh.findChild<QTimer*>("Timer1");
  ASSERT_NE(timer, nullptr);
  EXPECT_TRUE(timer->isActive());
  EXPECT_EQ(timer->interval(), 5);
}

TEST_F(WindowTest, FontsPicturesAndButtons) {
  EXPECT_TRUE(QFontInfo(form.font()).fixedPitch());
  for (const char* name : {"BitBtn1", "btndel", "btngerabin", "Button1"}) {
    EXPECT_EQ(Control(name)->font().pixelSize(), 13) << name;
    auto* button = Control<QPushButton>(name);
    EXPECT_FALSE(button->isDefault() || button->autoDefault()) << name;
  }
  for (const char* name : {"Label3", "Label4"})
    EXPECT_EQ(Control(name)->font().pixelSize(), 12) << name;

  auto* clear = Control<QToolButton>("SpeedButton1");
  EXPECT_EQ(clear->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(clear->autoRaise());
  const QImage key = clear->icon().pixmap(QSize(20, 16)).toImage();
  ASSERT_EQ(key.size(), QSize(20, 16));
  EXPECT_EQ(key.pixelColor(0, 15).alpha(), 0);             // magenta is transparent
  EXPECT_EQ(key.pixelColor(10, 7), QColor(255, 128, 128)); // the key's body

  const QList<QSize> sizes = form.windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(32, 32)) && sizes.contains(QSize(16, 16)));
}

TEST_F(WindowTest, FocusStartsOnTheListAndFollowsTheTabOrder) {
  EXPECT_EQ(QApplication::focusWidget(), Control("ListBox1"));
  const QStringList order = {"ListBox1", "BitBtn1", "EDTBIN", "RB4B",    "RB8B",       "EDT4BITS",
                             "RBZERO",   "RBDADO",  "btndel", "CBLIMPA", "btngerabin", "Button1"};
  QStringList chain;
  QWidget* control = Control("ListBox1");
  do {
    if (order.contains(control->objectName())) chain << control->objectName();
    control = control->nextInFocusChain();
  } while (control != Control("ListBox1"));
  EXPECT_EQ(chain, order);
}

TEST_F(WindowTest, EntryIsUpperCaseCutAndSelectedOnEntry) {
  auto* entry = Control<QLineEdit>("EDT4BITS");
  entry->setText(QStringLiteral("abcdef0123"));
  EXPECT_EQ(entry->text(), QStringLiteral("ABCDEF01")); // program-set text too
  entry->clear();
  Type("zz!");
  QTest::sendKeyEvent(QTest::Click, entry, Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
  EXPECT_EQ(entry->text(), QStringLiteral("ZZ!É")); // nothing refused
  entry->clear();
  QApplication::clipboard()->setText(QStringLiteral("c0ffee"));
  entry->paste();
  EXPECT_EQ(entry->text(), QStringLiteral("C0FFEE"));

  // The first click into the field selects everything; a second click does not.
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_EQ(entry->selectedText(), QStringLiteral("C0FFEE"));
  QTest::mouseClick(entry, Qt::LeftButton, {}, QPoint(5, 10));
  EXPECT_FALSE(entry->hasSelectedText());
  QTest::keyClick(entry, Qt::Key_Return);
  EXPECT_EQ(entry->selectedText(), QStringLiteral("C0FFEE"));
}

TEST_F(WindowTest, TickColoursAndExpandsTheEntry) {
  struct Row {
    const char* typed;
    bool replicate;
    QColor colour;
    const char* eightBits;
  };
  const Row rows[] = {
      {"", true, kRed, ""},
      {"abc", true, kRed, "AABBCC"},
      {"abc", false, kRed, "0A0B0C"},
      {"1a2b3c4", true, kRed, "11AA22BB33CC44"},
      {"1a2b3c4d", true, kGreen, "11AA22BB33CC44DD"},
      {"1a2b3c4d", false, kGreen, "010A020B030C040D"},
      {"wxyz!*-+", true, kGreen, "WWXXYYZZ!!**--++"}, // complete whatever the characters
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    Click(row.replicate ? "RBDADO" : "RBZERO");
    Click("SpeedButton1");
    Type(row.typed);
    Tick();
    EXPECT_EQ(Base(Control("EDT4BITS")), row.colour);
    EXPECT_EQ(EightBits(), QString::fromLatin1(row.eightBits));
  }
}

TEST_F(WindowTest, ModeSwitchRewritesTheEightBitFieldAtTheNextTick) {
  Type("f");
  Tick();
  EXPECT_EQ(EightBits(), QStringLiteral("FF"));
  Click("RBZERO");
  EXPECT_EQ(EightBits(), QStringLiteral("FF")); // nothing changes between ticks
  Tick();
  EXPECT_EQ(EightBits(), QStringLiteral("0F"));
}

TEST_F(WindowTest, FourBitTargetHidesTheEightBitDisplay) {
  const char* eightBitDisplay[] = {"convdados", "lab8", "EDTBIN"};
  Click("RB4B");
  Type("12");
  Tick();
  for (const char* name : eightBitDisplay) EXPECT_TRUE(Control(name)->isHidden()) << name;
  EXPECT_EQ(EightBits(), QStringLiteral("1122")); // still kept current while hidden
  Click("RB8B");
  Tick();
  for (const char* name : eightBitDisplay) EXPECT_FALSE(Control(name)->isHidden()) << name;
}

TEST_F(WindowTest, SelectionInsideTheEightBitFieldSurvivesTicks) {
  Type("1a2b3c4d");
  Tick();
  auto* eightBits = Control<QLineEdit>("EDTBIN");
  eightBits->setSelection(4, 6);
  Tick();
  Tick();
  EXPECT_EQ(eightBits->selectedText(), QStringLiteral("22BB33"));
}

TEST_F(WindowTest, CountAndEnabledStatesFollowTheList) {
  Tick();
  EXPECT_EQ(Control<QLabel>("LBITENS")->text(), QStringLiteral("Itens: 0"));
  EXPECT_FALSE(Control("btngerabin")->isEnabled());
  EXPECT_FALSE(Control("btndel")->isEnabled());
  for (int i = 0; i < 12; ++i)
    Control<QListWidget>("ListBox1")->addItem(QStringLiteral("00000000"));
  Tick();
  EXPECT_EQ(Control<QLabel>("LBITENS")->text(), QStringLiteral("Itens: 12"));
  EXPECT_TRUE(Control("btngerabin")->isEnabled());
  EXPECT_FALSE(Control("btndel")->isEnabled()); // nothing selected yet
}

TEST_F(WindowTest, DeleteRemovesTheSelectedItemAndTheFocusGoesToTheWindow) {
  for (const char* entry : {"11111111", "22222222", "33333333"}) AddItem(entry);
  auto* list = Control<QListWidget>("ListBox1");
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(1)).center());
  Tick();
  ASSERT_TRUE(Control("btndel")->isEnabled());
  Click("btndel");
  EXPECT_EQ(QApplication::focusWidget(), Control("btndel"));
  EXPECT_EQ(Items(), (QStringList{"1111111111111111", "3333333333333333"}));
  EXPECT_TRUE(list->selectedItems().isEmpty());
  Tick();
  EXPECT_FALSE(Control("btndel")->isEnabled());
  EXPECT_EQ(QApplication::focusWidget(), &form);
  QTest::keyClick(&form, Qt::Key_Tab); // and Tab goes on from the window
  EXPECT_EQ(QApplication::focusWidget(), list);
}

TEST_F(WindowTest, AddAppendsTheFieldOfTheTarget) {
  struct Row {
    const char* target;
    const char* item;
  };
  for (const Row row : {Row{"RB8B", "11AA22BB33CC44DD"}, Row{"RB4B", "1A2B3C4D"}}) {
    SCOPED_TRACE(row.target);
    Control<QListWidget>("ListBox1")->clear();
    Click(row.target);
    AddItem("1a2b3c4d");
    EXPECT_EQ(Items(), QStringList{QString::fromLatin1(row.item)});
    EXPECT_TRUE(Control<QListWidget>("ListBox1")->selectedItems().isEmpty());
    EXPECT_EQ(Entry(), QString()); // the entry is emptied under either target
  }
  EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(WindowTest, AddWithAnIncompleteFieldShowsTheMessageOnly) {
  for (const char* target : {"RB8B", "RB4B"}) {
    SCOPED_TRACE(target);
    dialogs.messages.clear();
    Click(target);
    AddItem("1a2b3c4");
    EXPECT_TRUE(Items().isEmpty());
    EXPECT_EQ(Entry(), QStringLiteral("1A2B3C4"));
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("Dados incompletos.\r"
                                         "Preencha o campo até ficar verde antes de inserir...")});
  }
}

TEST_F(WindowTest, AddWithoutClearingKeepsTheEntryForAnotherAdd) {
  Click("CBLIMPA");
  AddItem("0000ffff");
  Click("BitBtn1");
  EXPECT_EQ(Items(), QStringList(2, QStringLiteral("00000000FFFFFFFF")));
  EXPECT_EQ(Entry(), QStringLiteral("0000FFFF"));
}

// Qt's own field, after its undo and redo, can hold a cursor past its text;
// what is typed next then goes in after a space Qt pads with.
TEST_F(WindowTest, EntryUndoAndRedoLeaveNoPhantomSpace) {
  auto* entry = Control<QLineEdit>("EDT4BITS");
  struct Row {
    const char* name;
    bool cursorToOne; // before the redo: then only the text changes under the cursor
    bool menuRedo;    // the context menu's "Refazer" instead of the keys
  };
  const Row rows[] = {
      {"the keys, as found", false, false},
      {"cursor moved first", true, false},
      {"the menu's redo", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Control<QListWidget>("ListBox1")->clear();
    entry->setText(QString()); // and the field's own history with it
    for (int add = 0; add < 2; ++add) {
      Type("12345678");
      Tick();
      Click("BitBtn1"); // "Limpar campo de entrada ao enviar." empties the entry
    }
    entry->setFocus();
    for (int undo = 0; undo < 3; ++undo) QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier);
    if (row.cursorToOne) entry->setCursorPosition(1);
    if (row.menuRedo) {
      entry->redo();
    } else {
      QTest::keyClick(entry, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    }
    Click("SpeedButton1");
    Type("12345678");
    EXPECT_EQ(Entry(), QStringLiteral("12345678"));
    Tick();
    Click("BitBtn1");
    EXPECT_EQ(Items(), QStringList(3, QStringLiteral("1122334455667788")));
  }
}

TEST_F(WindowTest, EnterAndEscRunNoCommand) {
  Type("1a2b3c4d");
  Tick();
  for (const char* name : {"BitBtn1", "btngerabin", "Button1"}) {
    Control(name)->setFocus();
    QTest::keyClick(Control(name), Qt::Key_Return);
    QTest::keyClick(Control(name), Qt::Key_Escape);
  }
  QTest::keyClick(Control("EDT4BITS"), Qt::Key_Return);
  EXPECT_TRUE(Items().isEmpty());
  EXPECT_TRUE(dialogs.messages.isEmpty() && dialogs.proposedNames.isEmpty());
  EXPECT_TRUE(form.isVisible());
}

TEST_F(WindowTest, AboutNamesTheProgramAndVersion) {
  Click("Button1");
  ASSERT_EQ(dialogs.messages.size(), 1);
  EXPECT_TRUE(dialogs.messages.first().startsWith(QStringLiteral("prombin 1.")));
  EXPECT_TRUE(dialogs.messages.first().contains(QLatin1Char('\r')));
}

TEST_F(WindowTest, GenerateProposesTheNameOfTheTarget) {
  AddItem("12345678");
  Tick();
  Click("btngerabin");
  Click("RB4B");
  Click("btngerabin");
  EXPECT_EQ(dialogs.proposedNames,
            (QStringList{QStringLiteral("Arquivo_8bits"), QStringLiteral("Arquivo_PROM4bits")}));
  EXPECT_TRUE(dialogs.messages.isEmpty()); // cancelled both times: nothing shown
}

TEST_F(WindowTest, GenerateReportsEachOutcome) {
  TempFolder folder;
  AddItem("1a2b3c4d"); // 8-bit item
  Click("RB4B");
  AddItem("1a2b3c4d"); // 4-bit item: each is written by its own length
  Tick();
  const QStringList items = Items();

  const QString fresh = folder.File("rom.bin");
  dialogs.savePath = fresh;
  Click("btngerabin");
  EXPECT_EQ(dialogs.messages.value(0), QStringLiteral("Arquivo salvo em:\r") + fresh);
  EXPECT_EQ(ReadBytes(fresh.toStdString()),
            (std::vector<unsigned char>{0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD, 0x1A, 0x2B,
                                        0x3C, 0x4D}));

  Click("btngerabin"); // the same name again
  EXPECT_EQ(dialogs.messages.value(1),
            QStringLiteral("Este arquivo já existe.\rEscolha outro nome."));
  EXPECT_EQ(fs::file_size(fresh.toStdString()), 12u);

  dialogs.savePath = folder.File("missing/rom.bin");
  Click("btngerabin");
  EXPECT_EQ(dialogs.messages.value(2),
            QStringLiteral("Parece ter ocorrido um erro ao salvar o arquivo...\r"
                           "Verifique as permissões de escrita do diretório."));
  EXPECT_EQ(dialogs.messages.size(), 3);
  EXPECT_EQ(Items(), items); // never emptied
}

TEST_F(WindowTest, ConversionErrorReachesTheErrorDialogAndWritesNothing) {
  TempFolder folder;
  Click("RB4B");
  AddItem("1a2b3c4d");
  AddItem("1234567g");
  const QStringList items = Items();
  dialogs.savePath = folder.File("bad.bin");
  Click("btngerabin");
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("\"$7G\" is an invalid integer")});
  EXPECT_TRUE(dialogs.messages.isEmpty());
  EXPECT_FALSE(fs::exists(folder.path() / "bad.bin"));
  EXPECT_EQ(Items(), items);
  // OK goes on: the window keeps ticking.
  Click("SpeedButton1");
  Tick();
  EXPECT_EQ(Base(Control("EDT4BITS")), kRed);
}

TEST_F(WindowTest, AbortEndsTheEventLoopWithExitCodeZero) {
  TempFolder folder;
  AddItem("0000000g");
  Tick(); // enables Generate
  dialogs.savePath = folder.File("bad.bin");
  dialogs.errorChoice = TErrorChoice::ecAbort;
  QTimer::singleShot(0, &form, [this] { Click("btngerabin"); });
  QTimer::singleShot(5000, &form, [] { QCoreApplication::exit(99); }); // only if Abort fails
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(dialogs.errors.size(), 1);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(Control<QTimer>("Timer1")->isActive());
}

} // namespace
