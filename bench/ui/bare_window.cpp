// The reference: a plain Qt 6 window with a 5 ms timer that does nothing.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(648, 464);
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, &window, [] {});
  timer.start(5);
  window.show();
  return QApplication::exec();
}
