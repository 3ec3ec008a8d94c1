// Peak memory of the window with 65,536 items added through the Add command,
// then 65,536 more pasted (131,072 items, a 1 MiB image), the list shown with
// its status line, and written once through Generate. Reads VmHWM and VmRSS
// from /proc.

#include "ui/Unit1.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <cstdio>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

class SaveTo final : public TDialogs {
public:
  explicit SaveTo(QString path) : path_(std::move(path)) {}
  void ShowMessage(const QString&) override {}
  std::optional<QString> ExecuteSave(const QString&) override { return path_; }
  std::optional<QString> ExecuteOpen() override { return std::nullopt; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }

private:
  QString path_;
};

void Report(const char* when) {
  std::ifstream status("/proc/self/status");
  std::string line, peak, resident;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
    if (line.rfind("VmRSS:", 0) == 0) resident = line.substr(6);
  }
  std::printf("%-40s peak %s  resident %s\n", when, peak.c_str(), resident.c_str());
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QString path = QStringLiteral("/tmp/prombin-window-memory-%1.bin").arg(getpid());
  SaveTo dialogs(path);
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  QCoreApplication::processEvents();
  Report("window shown, empty list:");

  auto* entry = form.findChild<QLineEdit*>(QStringLiteral("EDT4BITS"));
  for (int i = 0; i < 65536; ++i) {
    entry->setText(QStringLiteral("%1").arg(i, 8, 16, QLatin1Char('0')));
    form.Timer1Timer();
    form.BitBtn1Click();
  }
  form.Timer1Timer();
  QCoreApplication::processEvents();
  Report("65,536 items added:");

  QString values;
  for (int i = 65536; i < 131072; ++i)
    values += QStringLiteral("%1\n").arg(i, 8, 16, QLatin1Char('0'));
  QApplication::clipboard()->setText(values);
  values.clear();
  form.Workbench().actColarExecute();
  form.Timer1Timer();
  QCoreApplication::processEvents();
  form.repaint();
  Report("65,536 more pasted, shown:");

  form.btngerabinClick();
  Report("written once by Generate:");
  std::printf("list holds %d items\n",
              form.findChild<QListWidget*>(QStringLiteral("ListBox1"))->count());
  std::remove(path.toLocal8Bit().constData());
  return 0;
}
