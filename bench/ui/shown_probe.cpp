// Linked into a window program for the start-up benchmark: prints "shown"
// once the first top-level window has been painted, then ends the process
// at once. Nothing in the program itself changes.

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class ShownProbe : public QObject {
protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      auto* widget = qobject_cast<QWidget*>(watched);
      if (widget && widget->isWindow()) {
        std::fputs("shown\n", stdout);
        std::fflush(stdout);
        std::_Exit(0);
      }
    }
    return false;
  }
};

void InstallProbe() { QCoreApplication::instance()->installEventFilter(new ShownProbe); }

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
