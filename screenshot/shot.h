#pragma once

// What the README's picture programs share: the offscreen platform (unless
// one is set), the main window with dialogs that never open, and the picture
// written as PNG.   PROGRAM [OUT.png]

#include "ui/Unit1.h"
#include "ui/dialogs.h"
#include "ui/logic/logicwindow.h"

#include <QApplication>
#include <QImage>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

class TShot {
public:
  TShot(int& argc, char** argv, const char* program, const char* defaultOut)
      : platform_(SetPlatform()), app_(argc, argv), named_(SetName()), program_(program),
        out_(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString::fromLatin1(defaultOut)),
        form_(dialogs_, [program](std::exception_ptr) {
          std::fprintf(stderr, "%s: a handler failed\n", program);
          std::exit(1);
        }) {
    form_.show();
  }

  [[nodiscard]] TForm1& Form() { return form_; }
  [[nodiscard]] TDialogs& Dialogs() { return dialogs_; }
  [[nodiscard]] const QString& Out() const { return out_; }

  // The Logic window, open, making items for the 8-bit target.
  [[nodiscard]] TLogicWindow* OpenLogic() {
    auto* window = new TLogicWindow(
        form_.Workbench(), form_.Chip(), dialogs_,
        [] { return prombin::TTargetDevice::td8Bits; }, &form_);
    window->Open();
    return window;
  }

  // The widget's picture written to OUT; the program's exit code.
  int Save(QWidget& widget) const {
    const QImage shot = widget.grab().toImage();
    if (shot.isNull() || !shot.save(out_, "PNG")) {
      std::fprintf(stderr, "%s: could not write %s\n", program_, qPrintable(out_));
      return 1;
    }
    std::printf("%s: %dx%d\n", qPrintable(out_), shot.width(), shot.height());
    return 0;
  }

private:
  static bool SetPlatform() {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
  }
  // Before the window is made: it reads its settings under this name.
  static bool SetName() {
    QCoreApplication::setApplicationName(QStringLiteral("prombin"));
    return true;
  }

  bool platform_; // set before the application starts
  QApplication app_;
  bool named_;
  const char* program_;
  QString out_;
  TSystemDialogs dialogs_;
  TForm1 form_;
};
