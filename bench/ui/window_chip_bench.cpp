// The window with a chip and a 1 MiB image (131,072 items of 16 digits):
// Generate from the click to the flushed file, the export to Intel HEX, the
// comparison with a 1 MiB read-back until the marks are drawn, and one key
// typed into the chip chooser until the narrowed list is offered.

#include "ui/Unit1.h"
#include "ui/chip/chipchoice.h"
#include "ui/chip/chipexport.h"
#include "ui/chip/chiprow.h"
#include "ui/dialogs.h"
#include "ui/chip/readback.h"

#include "catalogue/catalogue.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kValues = 131072;

class Answering final : public TDialogs {
public:
  void ShowMessage(const QString& text) override { last = text; }
  std::optional<QString> ExecuteSave(const QString&) override { return path; }
  std::optional<QString> ExecuteOpen() override { return path; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }
  std::optional<TExportChoice> ExecuteExport(const QString&) override {
    return TExportChoice{path, false};
  }
  QString path;
  QString last;
};

QListWidget* List(TForm1& form) { return form.findChild<QListWidget*>(QStringLiteral("ListBox1")); }

void Show(TForm1& form) {
  QCoreApplication::processEvents();
  List(form)->viewport()->repaint();
  benchmark::DoNotOptimize(form.findChild<QLabel*>(QStringLiteral("LBSTATUS"))->text());
}

// 131,072 items and, if chip, the 27C080 (1 MiB, blank FF).
void Prepare(TForm1& form, bool chip) {
  QStringList items;
  items.reserve(kValues);
  for (int i = 0; i < kValues; ++i)
    items << QStringLiteral("%1")
                 .arg(static_cast<qulonglong>(i) * 0x9E3779B97F4A7C15ull, 16, 16, QLatin1Char('0'))
                 .toUpper();
  List(form)->addItems(items);
  if (chip) form.Chip().Choose(prombin::catalogue::FindDevice("27C080").device);
  form.show();
  Show(form);
}

QString TempPath(const char* suffix) {
  return QStringLiteral("/tmp/prombin-chip-bench-%1%2").arg(getpid()).arg(QLatin1String(suffix));
}

void BM_Generate(benchmark::State& state) {
  Answering dialogs;
  dialogs.path = TempPath(".bin");
  TForm1 form(dialogs, [](std::exception_ptr) {});
  Prepare(form, state.range(0) != 0);
  auto* generate = form.findChild<QAbstractButton*>(QStringLiteral("btngerabin"));
  for (auto _ : state) {
    generate->click();
    state.PauseTiming();
    if (!dialogs.last.startsWith(QStringLiteral("Arquivo salvo"))) state.SkipWithError("not saved");
    std::remove(dialogs.path.toLocal8Bit().constData());
    state.ResumeTiming();
  }
}

void BM_Export(benchmark::State& state) {
  Answering dialogs;
  dialogs.path = TempPath(".hex");
  TForm1 form(dialogs, [](std::exception_ptr) {});
  Prepare(form, state.range(0) != 0);
  for (auto _ : state) {
    form.Export().Export();
    state.PauseTiming();
    if (!dialogs.last.startsWith(QStringLiteral("Arquivo salvo"))) state.SkipWithError("not saved");
    std::remove(dialogs.path.toLocal8Bit().constData());
    state.ResumeTiming();
  }
}

// range(0) items of the 131,072 differ, spread over the list.
void BM_Compare(benchmark::State& state) {
  Answering dialogs;
  dialogs.path = TempPath("-read.bin");
  TForm1 form(dialogs, [](std::exception_ptr) {});
  Prepare(form, true);
  std::vector<unsigned char> image = ChipImage(*List(form), form.Chip());
  const auto differing = static_cast<std::size_t>(state.range(0));
  for (std::size_t i = 0; i < differing; ++i) image[i * (image.size() / differing)] ^= 0x01;
  std::ofstream(dialogs.path.toStdString(), std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()),
             static_cast<std::streamsize>(image.size()));
  for (auto _ : state) {
    form.ReadBack().Compare();
    Show(form);
    state.PauseTiming();
    if (form.ReadBack().MarkCount() != static_cast<int>(differing)) state.SkipWithError("marks");
    form.ReadBack().Clear();
    Show(form);
    state.ResumeTiming();
  }
  std::remove(dialogs.path.toLocal8Bit().constData());
}

// One key typed into the chooser (and taken back, untimed) until the completer offers the parts.
void BM_NarrowKey(benchmark::State& state) {
  Answering dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  Prepare(form, false);
  QLineEdit* edit = form.ChipRow().Chooser()->lineEdit();
  form.activateWindow();
  QApplication::setActiveWindow(&form);
  edit->setFocus();
  edit->clear();
  QCoreApplication::processEvents();
  if (!edit->hasFocus()) state.SkipWithError("the chooser has no focus: no popup would show");
  const auto key = [&](Qt::Key code, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &press);
    QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
    QApplication::sendEvent(edit, &release);
  };
  key(Qt::Key_2, QStringLiteral("2"));
  QCoreApplication::processEvents();
  if (!form.ChipRow().Chooser()->completer()->popup()->isVisible()) state.SkipWithError("no popup");
  for (auto _ : state) {
    key(Qt::Key_7, QStringLiteral("7"));
    QCoreApplication::processEvents();
    state.PauseTiming();
    key(Qt::Key_Backspace, QString());
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_Generate)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Export)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Compare)
    ->Arg(1)
    ->Arg(1024)
    ->Arg(131072)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_NarrowKey)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
