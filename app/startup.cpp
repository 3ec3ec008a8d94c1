#include "app/startup.h"

#include "app/commandline.h"
#include "app/toplevel.h"
#include "ui/Unit1.h"
#include "ui/dialogs.h"
#include "ui/pictures.h"

#include <QApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTranslator>

int RunPrombin(int& argc, char** argv) {
  if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv)) return *answered;
  // Timer1 wakes the event loop 200 times a second for as long as the window
  // is open; Qt's own dispatcher costs less per wake-up than glib's main loop.
  // Nothing here needs glib: the save dialog is Qt's own on this platform.
  qputenv("QT_NO_GLIB", "1");
  // High-dpi scaling is always on in Qt 6: the 96-dpi layout of Unit1.ui is
  // scaled to the screen, the window's position is not.
  QApplication app(argc, argv);
  // The title of the message boxes and the task bar: the executable's name
  // without folder and last extension.
  QCoreApplication::setApplicationName(
      QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  QApplication::setWindowIcon(ApplicationIcon());
  // Qt's own dialog parts (the file dialogs' labels and buttons) in the
  // system's language; every text the window sets itself stays as it is.
  QTranslator qtTexts;
  if (qtTexts.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qtTexts);
  }
  const QStringList files = FilesToOpen(QCoreApplication::arguments());

  TSystemDialogs dialogs;
  TForm1 Form1(dialogs,
               [&dialogs](std::exception_ptr error) { HandleTopLevelError(dialogs, error); });
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  Form1.setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Form1.size(), screen));
  Form1.show();
  OpenAtStart(Form1, files);
  return QApplication::exec(); // closing the window ends the loop; the list goes with it
}
