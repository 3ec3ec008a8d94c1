// The bits window with a 1 MiB image in the list (131,072 items of 16
// digits): opening it until its first picture is painted, painting one
// screenful (rows, and glyphs four to a line), and a toggle from the key until
// the list and the status line are current. With --memory with|without: peak
// memory of the main window with that list, with the bits window opened,
// painted, scrolled through and a bit toggled, or without it.

#include "ui/Unit1.h"
#include "ui/bits/bitscolours.h"
#include "ui/bits/bitsview.h"
#include "ui/bits/bitswindow.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSpinBox>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kValues = 131072;

class NoDialogs final : public TDialogs {
public:
  void ShowMessage(const QString& text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  std::optional<QString> ExecuteSave(const QString&) override { return std::nullopt; }
  std::optional<QString> ExecuteOpen() override { return std::nullopt; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }
};

QListWidget* List(TForm1& form) { return form.findChild<QListWidget*>(QStringLiteral("ListBox1")); }
QLabel* Status(TForm1& form) { return form.findChild<QLabel*>(QStringLiteral("LBSTATUS")); }

// The main window shown with 1 MiB pasted into its list, the middle item selected.
std::unique_ptr<TForm1> FullWindow(TDialogs& dialogs) {
  auto form = std::make_unique<TForm1>(dialogs, [](std::exception_ptr) {});
  form->show();
  QString text;
  text.reserve(kValues * 17);
  for (int i = 0; i < kValues; ++i)
    text += QStringLiteral("%1\n")
                .arg(static_cast<qulonglong>(i) * 0x9E3779B97F4A7C15ull, 16, 16, QLatin1Char('0'))
                .toUpper();
  QApplication::clipboard()->setText(text);
  form->Workbench().actColarExecute();
  List(*form)->setCurrentRow(kValues / 2);
  QCoreApplication::processEvents();
  return form;
}

// Opened as Ctrl+B opens it the first time, until its first picture is painted.
TBitsWindow* OpenBits(TForm1& form) {
  auto* window = new TBitsWindow(form.Workbench(), form.Chip(), &form);
  window->resize(800, 1000);
  window->Open();
  window->View()->viewport()->repaint();
  return window;
}

void BM_OpenWindow(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = FullWindow(dialogs);
  for (auto _ : state) {
    TBitsWindow* window = OpenBits(*form);
    state.PauseTiming();
    if (window->View()->Image().Size() != kValues * 8) state.SkipWithError("not the whole image");
    delete window;
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// One screenful of an 800×1000 window, in the middle of the image.
void BM_PaintScreenful(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = FullWindow(dialogs);
  TBitsWindow* window = OpenBits(*form);
  if (state.range(0) > 0) {
    window->findChild<QSpinBox*>(QStringLiteral("Altura"))->setValue(8);
    window->findChild<QSpinBox*>(QStringLiteral("PorLinha"))
        ->setValue(static_cast<int>(state.range(0)));
  }
  TBitsView* view = window->View();
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();
  for (auto _ : state) view->viewport()->repaint();
  std::int64_t rows = 0;
  view->Layout().ForEachRow(
      view->viewport()->rect().translated(0, view->verticalScrollBar()->value()),
      [&](std::int64_t) { ++rows; });
  state.counters["rows"] = static_cast<double>(rows);
}

// The same screenful with "Cores" on: each row's swatch, and the strip above.
void BM_PaintScreenfulColours(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = FullWindow(dialogs);
  TBitsWindow* window = OpenBits(*form);
  window->findChild<QCheckBox*>(QStringLiteral("Cores"))->setChecked(true);
  TBitsView* view = window->View();
  auto* strip = window->findChild<TColourStrip*>();
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    view->viewport()->repaint();
    strip->repaint();
  }
}

// Space on the cursor's bit until the list holds the new text, the status line
// tells the new sums and the changed row is painted again.
void BM_ToggleKey(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = FullWindow(dialogs);
  TBitsWindow* window = OpenBits(*form);
  TBitsView* view = window->View();
  QCoreApplication::processEvents();
  const QString before = Status(*form)->text();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(view, &press);
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(Status(*form)->text());
  }
  if (state.iterations() % 2 == 1 && Status(*form)->text() == before)
    state.SkipWithError("the status line did not follow");
}

// The part of it that is the bits window's: the key handled, the item's new
// text in the list and the picture patched, before the status line's turn.
void BM_ToggleKeyToList(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = FullWindow(dialogs);
  TBitsWindow* window = OpenBits(*form);
  TBitsView* view = window->View();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(view, &press);
    state.PauseTiming();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

BENCHMARK(BM_OpenWindow)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintScreenful)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_PaintScreenfulColours)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ToggleKeyToList)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ToggleKey)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

void Report(const char* when) {
  std::ifstream status("/proc/self/status");
  std::string line, peak, resident;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) peak = line.substr(6);
    if (line.rfind("VmRSS:", 0) == 0) resident = line.substr(6);
  }
  std::printf("%-40s peak %s  resident %s\n", when, peak.c_str(), resident.c_str());
}

int Memory(bool with) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = FullWindow(dialogs);
  QApplication::clipboard()->clear();
  QCoreApplication::processEvents();
  Report("1 MiB in the list, shown:");
  if (with) {
    TBitsWindow* window = OpenBits(*form);
    TBitsView* view = window->View();
    for (int value = 0; value <= view->verticalScrollBar()->maximum();
         value += view->verticalScrollBar()->maximum() / 50 + 1) {
      view->verticalScrollBar()->setValue(value);
      view->viewport()->repaint();
    }
    for (int i = 0; i < 100; ++i) {
      QKeyEvent press(QEvent::KeyPress, i % 2 ? Qt::Key_Space : Qt::Key_Down, Qt::NoModifier);
      QApplication::sendEvent(view, &press);
      QCoreApplication::processEvents();
    }
    window->findChild<QSpinBox*>(QStringLiteral("Altura"))->setValue(8);
    view->viewport()->repaint();
    Report("bits window opened, used:");
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc == 3 && std::strcmp(argv[1], "--memory") == 0)
    return Memory(std::strcmp(argv[2], "with") == 0);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
