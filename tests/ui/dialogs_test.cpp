// The real message box, save dialog and error dialog, found as the active
// modal widget, filled in and accepted like a user would.

#include "helpers.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

namespace fs = std::filesystem;

namespace {

// Text helpers are checked directly; the remaining tests open modal windows through TSystemDialogs
// and answer them from inside. Such a call blocks until its window closes, so a ModalDriver action
// has to be registered beforehand; its timer fires within the modal event loop. The action first
// copies what the window shows into BoxSeen or SaveDialogSeen, then sends the answer that lets the
// blocked call return. Expectations afterwards read those copies and the returned value. The first
// end-to-end test drives a real TForm1 the same way, down to the bytes on disk.
TEST(MessageLines, EachBreakBecomesOneLineFeed) {
  struct Row {
    const char* text;
    const char* lines;
  };
  // Only a carriage return directly followed by a line feed counts as one break. Thus "a\r\nb"
  // gives one line feed, while the reversed pair in "a\n\rb" gives two.
  const Row rows[] = {
      {"a\rb", "a\nb"},     {"a\nb", "a\nb"},     {"a\r\nb", "a\nb"},
      {"a\n\rb", "a\n\nb"}, {"a\r\rb", "a\n\nb"}, {"plain", "plain"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(MessageLines(QString::fromLatin1(row.text)), QString::fromLatin1(row.lines))
        << row.text;
}

TEST(ErrorDialogText, AddsAFullStopOnlyWhenMissing) {
  const QString tail = QStringLiteral("\n\nPress OK to ignore and risk data corruption.\n"
                                      "Press Abort to kill the program.");
  EXPECT_EQ(ErrorDialogText(QStringLiteral("\"$7G\" is an invalid integer")),
            QStringLiteral("\"$7G\" is an invalid integer.") + tail);
  EXPECT_EQ(ErrorDialogText(QStringLiteral("Done.")), QStringLiteral("Done.") + tail);
  // An empty message has no full stop at its end either, so the result starts with a lone "."
  // before the fixed advice.
  EXPECT_EQ(ErrorDialogText(QString()), QStringLiteral(".") + tail);
}

TEST(ErrorMessage, TakesTheMessageOfWhatWasThrown) {
  EXPECT_EQ(ErrorMessage(std::make_exception_ptr(std::runtime_error("out of paper"))),
            QStringLiteral("out of paper"));
  // An int carries no what() text, so the wording is left open and only a non-empty message is
  // required.
  EXPECT_FALSE(ErrorMessage(std::make_exception_ptr(42)).isEmpty());
}

// Holds plain copies rather than the box pointer, so the checks made after the modal call don't
// depend on the box still existing.
struct BoxSeen {
  QRect frame;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
};

BoxSeen Inspect(QMessageBox* box) {
  // The initialisers follow the order of the fields; the two empty ones are buttons and
  // defaultButton, filled in below.
  BoxSeen seen{box->frameGeometry(), box->windowTitle(), box->text(), box->icon(), {}, {}};
  for (QAbstractButton* button : box->buttons())
    seen.buttons << button->text();
  // defaultButton() is null when the box has none. The name then stays empty and the comparison
  // with "OK" fails instead of dereferencing null.
  if (box->defaultButton()) seen.defaultButton = box->defaultButton()->text();
  return seen;
}

TEST(MessageBox, PlainTitledBoxWithOneOk) {
  TSystemDialogs dialogs;
  ModalDriver driver;
  BoxSeen seen;
  driver.When<QMessageBox>([&](QMessageBox* box) {
    seen = Inspect(box);
    // With a single button Qt uses it as the escape button, so Esc closes the box and lets
    // ShowMessage return.
    QTest::keyClick(box, Qt::Key_Escape);
  });
  dialogs.ShowMessage(QStringLiteral("Arquivo salvo em:\r/tmp/<b>x</b>.bin"));
  EXPECT_EQ(seen.title, QCoreApplication::applicationName());
  EXPECT_EQ(seen.text, QStringLiteral("Arquivo salvo em:\n/tmp/<b>x</b>.bin"));
  EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
  EXPECT_EQ(seen.buttons, QStringList{QStringLiteral("OK")});
  EXPECT_EQ(seen.defaultButton, QStringLiteral("OK"));
  // Both centres are whole pixels, so odd sizes can round either way. The sum of the horizontal
  // and vertical distances may reach 2, one pixel on each axis.
  const QPoint offCentre =
      seen.frame.center() - QGuiApplication::primaryScreen()->availableGeometry().center();
  EXPECT_LE(offCentre.manhattanLength(), 2) << "centred on the screen";
}

TEST(ErrorDialog, OkIsTheDefaultAndEscCountsAsOk) {
  struct Row {
    const char* how;
    // Has to close the box by some route, because ShowError does not return while it is open.
    std::function<void(QMessageBox*)> answer;
    TErrorChoice choice;
  };
  const Row rows[] = {
      {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, TErrorChoice::ecOK},
      {"Esc", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, TErrorChoice::ecOK},
      {"close box", [](QMessageBox* box) { box->close(); }, TErrorChoice::ecOK},
      {"Abort",
       [](QMessageBox* box) {
         // The button is found by its exact label, so a changed caption or an added "&" would
         // leave nothing clicked and the box open.
         for (QAbstractButton* button : box->buttons())
           if (button->text() == QStringLiteral("Abort")) QTest::mouseClick(button, Qt::LeftButton);
       },
       TErrorChoice::ecAbort},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    TSystemDialogs dialogs;
    ModalDriver driver;
    BoxSeen seen;
    driver.When<QMessageBox>([&](QMessageBox* box) {
      seen = Inspect(box);
      row.answer(box);
    });
    // seen is filled while ShowError runs, so this call must come before the checks on it.
    EXPECT_EQ(dialogs.ShowError(QStringLiteral("\"$7G\" is an invalid integer")), row.choice);
    EXPECT_EQ(seen.title, QCoreApplication::applicationName());
    EXPECT_EQ(seen.text, ErrorDialogText(QStringLiteral("\"$7G\" is an invalid integer")));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Abort")}));
    EXPECT_EQ(seen.defaultButton, QStringLiteral("OK"));
  }
}

struct SaveDialogSeen {
  QString title;
  QString proposed;
  QStringList filters;
  QString folder;
  bool listsLowerCaseBin = false;
};

// Fills the save dialog's name box with name and presses Enter in it.
void SaveAs(QFileDialog* dialog, const QString& name, SaveDialogSeen& seen,
            const QString& lowerCaseFile = {}) {
  // This is the object name inside Qt's own file dialog. A native dialog would have no such child,
  // and the assertion below would fail.
  auto* nameBox = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(nameBox, nullptr);
  // Taken before the name is overwritten, so proposed holds what the dialog itself offered.
  seen = {dialog->windowTitle(), nameBox->text(), dialog->nameFilters(),
          dialog->directory().absolutePath(), false};
  if (!lowerCaseFile.isEmpty()) {
    // The folder is read in the background: wait until the list shows it.
    auto* view = dialog->findChild<QListView*>(QStringLiteral("listView"));
    // qWaitFor keeps the event loop running between tries, which lets the listing arrive. A
    // missing view or a timeout leaves the flag false.
    seen.listsLowerCaseBin =
        view && QTest::qWaitFor([&] {
          // The model is a tree of folders, so rows are counted under the view's current root,
          // which is fetched again on each try.
          const QModelIndex root = view->rootIndex();
          for (int row = 0; row < view->model()->rowCount(root); ++row)
            if (view->model()->index(row, 0, root).data().toString() == lowerCaseFile) return true;
          return false;
        });
  }
  nameBox->setText(name);
  QTest::keyClick(nameBox, Qt::Key_Return);
}

// The one value's road, through the real dialogs, ending in the file's bytes.
TEST(EndToEnd, OneValueFromTheEntryToTheFile) {
  TempFolder folder;
  const QString path = folder.File("Arquivo_8bits");
  const QString startFolder = QDir::currentPath();
  TSystemDialogs dialogs;
  TForm1 form(dialogs, [&](std::exception_ptr error) { HandleTopLevelError(dialogs, error); });
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  auto* timer = form.findChild<QTimer*>(QStringLiteral("Timer1"));
  // Waits up to two seconds for the form's next timer tick. The spy is made anew in each call, so
  // an earlier tick is not counted, and the wait ends after that tick's handlers have run.
  const auto tick = [timer] {
    QSignalSpy spy(timer, &QTimer::timeout);
    return spy.wait(2000);
  };

  QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("EDT4BITS")),
                   QStringLiteral("1a2b3c4d"));
  ASSERT_TRUE(tick());
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("BitBtn1")), Qt::LeftButton);
  ASSERT_TRUE(tick());
  ASSERT_EQ(form.findChild<QListWidget*>(QStringLiteral("ListBox1"))->count(), 1);

  ModalDriver driver;
  SaveDialogSeen dialogSeen;
  BoxSeen boxSeen;
  driver.When<QFileDialog>([&](QFileDialog* dialog) {
    // The name the dialog proposes is the one accepted, in the folder typed.
    SaveAs(dialog, folder.File("") + dialog->findChild<QLineEdit*>("fileNameEdit")->text(),
           dialogSeen);
    // Registered from within the first action because the message box comes only after the file
    // dialog has been accepted. Both windows open and close inside the single click below, which
    // returns when the box is gone.
    driver.When<QMessageBox>([&](QMessageBox* box) {
      boxSeen = Inspect(box);
      QTest::keyClick(box, Qt::Key_Return);
    });
  });
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btngerabin")), Qt::LeftButton);

  EXPECT_EQ(dialogSeen.title, QStringLiteral("Save file as"));
  EXPECT_EQ(dialogSeen.proposed, QStringLiteral("Arquivo_8bits"));
  EXPECT_EQ(dialogSeen.filters, QStringList{QStringLiteral("ARQUIVOS BINÁRIOS ( *.BIN )")});
  EXPECT_EQ(boxSeen.text, QStringLiteral("Arquivo salvo em:\n") + path); // no suffix added
  // Each typed hex digit becomes a byte with that digit in both halves: 1 gives 0x11, a gives
  // 0xAA, so eight digits make eight bytes.
  EXPECT_EQ(ReadBytes(path.toStdString()),
            (std::vector<unsigned char>{0x11, 0xAA, 0x22, 0xBB, 0x33, 0xCC, 0x44, 0xDD}));

  // The next time it opens in that folder, lists lower-case names and asks
  // nothing about the existing file: the program refuses it by itself.
  std::ofstream(folder.path() / "rom.bin") << "x";
  driver.When<QFileDialog>([&](QFileDialog* dialog) {
    // The path typed is the file written above, so it already exists. rom.bin must be listed
    // although the filter spells its pattern *.BIN.
    SaveAs(dialog, path, dialogSeen, QStringLiteral("rom.bin"));
    driver.When<QMessageBox>([&](QMessageBox* box) {
      boxSeen = Inspect(box);
      QTest::keyClick(box, Qt::Key_Return);
    });
  });
  QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("btngerabin")), Qt::LeftButton);
  EXPECT_EQ(dialogSeen.folder, QDir::fromNativeSeparators(QString::fromStdString(folder.path().string())));
  EXPECT_TRUE(dialogSeen.listsLowerCaseBin);
  EXPECT_EQ(boxSeen.text, QStringLiteral("Este arquivo já existe.\nEscolha outro nome."));
  // Still the eight bytes of the first save, so the refusal came before anything was truncated or
  // rewritten.
  EXPECT_EQ(fs::file_size(path.toStdString()), 8u);
  EXPECT_EQ(QDir::currentPath(), startFolder);
}

// No suffix from the filter, whatever the name typed ends with.
TEST(SaveDialog, KeepsTheNameAsTyped) {
  TempFolder folder;
  // One name without a suffix, one whose suffix matches the filter apart from case, and one with a
  // different suffix.
  for (const char* name : {"w2", "w.bin", "w.hex"}) {
    SCOPED_TRACE(name);
    TSystemDialogs dialogs;
    ModalDriver driver;
    SaveDialogSeen seen;
    driver.When<QFileDialog>([&](QFileDialog* dialog) { SaveAs(dialog, folder.File(name), seen); });
    const std::optional<QString> chosen = dialogs.ExecuteSave(QStringLiteral("Arquivo_8bits"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir::toNativeSeparators(*chosen), folder.File(name));
  }
}

TEST(EndToEnd, CancellingTheSaveDialogWritesNothing) {
  TSystemDialogs dialogs;
  ModalDriver driver;
  driver.When<QFileDialog>([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
  // Cancelling is reported as an optional without a value, not as an empty path.
  EXPECT_FALSE(dialogs.ExecuteSave(QStringLiteral("Arquivo_8bits")).has_value());
}

} // namespace

// The export dialog: Qt's own, both types, the name kept as typed (no
// extension added) and the type chosen in it told back.
TEST(ExportDialog, KeepsTheNameAsTypedAndTellsTheChosenType) {
  TempFolder folder;
  const QStringList types{QStringLiteral("Intel HEX (*.hex *.ihx)"),
                          QStringLiteral("Motorola S-record (*.s19 *.s28 *.s37 *.srec *.mot)")};
  // The flag is both the index of the type to pick and the answer expected back: false takes the
  // Intel HEX entry, true the S-record one.
  for (const bool sRecord : {false, true}) {
    SCOPED_TRACE(sRecord);
    TSystemDialogs dialogs;
    ModalDriver driver;
    SaveDialogSeen seen;
    // Starts false, so the test also fails if the action never runs. The options are read inside
    // the action, while the dialog is open.
    bool own = false;
    driver.When<QFileDialog>([&](QFileDialog* dialog) {
      own = dialog->testOption(QFileDialog::DontUseNativeDialog) &&
            dialog->testOption(QFileDialog::DontConfirmOverwrite);
      // Must precede SaveAs, whose Enter accepts the dialog and fixes the type that ExecuteExport
      // reports.
      dialog->selectNameFilter(types[sRecord ? 1 : 0]);
      SaveAs(dialog, folder.File("rom"), seen);
    });
    const std::optional<TExportChoice> chosen =
        dialogs.ExecuteExport(QStringLiteral("Arquivo_8bits"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(own);
    EXPECT_EQ(seen.title, QStringLiteral("Exportar HEX ou S-record"));
    EXPECT_EQ(seen.proposed, QStringLiteral("Arquivo_8bits"));
    EXPECT_EQ(seen.filters, types);
    // "rom" comes back bare under both types, with neither .hex nor .s19 appended.
    EXPECT_EQ(QDir::toNativeSeparators(chosen->path), folder.File("rom"));
    EXPECT_EQ(chosen->sRecord, sRecord);
  }
}
