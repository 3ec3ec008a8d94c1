#include "app/toplevel.h"

#include "ui/dialogs.h"

#include <QApplication>

QString ErrorMessage(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
}

// noexcept: should the error dialog itself fail, nothing is left to report
// with, and ending the program beats letting the error into Qt.
void HandleTopLevelError(TDialogs& dialogs, std::exception_ptr error) noexcept {
  if (dialogs.ShowError(ErrorMessage(error)) != TErrorChoice::ecAbort) return;
  // Closing stops the ticks before the loops have wound down; exit() ends
  // every running event loop and main returns 0 after the normal shutdown.
  QApplication::closeAllWindows();
  QCoreApplication::exit(0);
}
