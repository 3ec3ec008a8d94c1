// Renders the window offscreen with a few values in the list and saves it as a
// PNG, so the README shows the real window.
//   prombin-screenshot [OUT.png]    (default docs/prombin.png)

#include "ui/Unit1.h"
#include "ui/chip/chiprow.h"
#include "ui/dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Lets Timer1 tick a few times so every derived display is current.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(40, &loop, &QEventLoop::quit);
  loop.exec();
}

template <typename T>
T* Control(QWidget& form, const char* name) {
  T* control = form.findChild<T*>(QLatin1StringView(name));
  if (control == nullptr) {
    std::fprintf(stderr, "prombin-screenshot: no control %s\n", name);
    std::exit(1);
  }
  return control;
}

} // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("prombin"));
  const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/prombin.png");

  TSystemDialogs dialogs; // never opened: no command here asks for one
  TForm1 form(dialogs, [](std::exception_ptr) {
    std::fputs("prombin-screenshot: a handler failed\n", stderr);
    std::exit(1);
  });
  form.show();

  auto* entry = Control<QLineEdit>(form, "EDT4BITS");
  auto* add = Control<QAbstractButton>(form, "BitBtn1");
  for (const char* value : {"1A2B3C4D", "00FF00FF", "C0DE0042", "8421F0F0"}) {
    entry->setText(QString::fromLatin1(value));
    Settle();
    add->click();
  }
  form.ChipRow().Take(QStringLiteral("N82S123N")); // the chip row, as typed and Enter
  Control<QListWidget>(form, "ListBox1")->setCurrentRow(1);
  entry->setText(QStringLiteral("5A5A5A5"));
  Settle();

  const QImage shot = form.grab().toImage();
  if (shot.isNull() || !shot.save(out, "PNG")) {
    std::fprintf(stderr, "prombin-screenshot: could not write %s\n", qPrintable(out));
    return 1;
  }
  const QImage back(out);
  if (back.size() != form.size() * form.devicePixelRatio()) {
    std::fprintf(stderr, "prombin-screenshot: %s does not hold the whole window\n", qPrintable(out));
    return 1;
  }
  std::printf("%s: %dx%d\n", qPrintable(out), back.width(), back.height());
  return 0;
}
