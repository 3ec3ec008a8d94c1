// The list's workbench with a 1 MiB image: 131,072 values pasted or imported
// until the list shows them, the paste undone, one item's text replaced (a
// bit toggled), the status line recomputed.

#include "ui/Unit1.h"
#include "ui/dialogs.h"
#include "ui/list/listcommands.h"
#include "ui/list/liststatus.h"
#include "ui/list/listworkbench.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kValues = 131072;

class OpenFile final : public TDialogs {
public:
  void ShowMessage(const QString& text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  std::optional<QString> ExecuteSave(const QString&) override { return std::nullopt; }
  std::optional<QString> ExecuteOpen() override { return path; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }
  QString path;
};

QListWidget* List(TForm1& form) { return form.findChild<QListWidget*>(QStringLiteral("ListBox1")); }

// What the user waits for: the list drawn and the status line current.
void Show(TForm1& form) {
  QCoreApplication::processEvents();
  List(form)->viewport()->repaint();
  benchmark::DoNotOptimize(form.findChild<QLabel*>(QStringLiteral("LBSTATUS"))->text());
}

QString Values() {
  QString text;
  text.reserve(kValues * 9);
  for (int i = 0; i < kValues; ++i)
    text += QStringLiteral("%1\n").arg(static_cast<uint>(i) * 2654435761u, 8, 16, QLatin1Char('0'));
  return text;
}

void BM_Paste(benchmark::State& state) {
  OpenFile dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  Show(form);
  QApplication::clipboard()->setText(Values());
  for (auto _ : state) {
    form.Workbench().actColarExecute();
    Show(form);
    state.PauseTiming();
    if (List(form)->count() != kValues) state.SkipWithError("not all pasted");
    form.Workbench().actDesfazerExecute();
    Show(form);
    state.ResumeTiming();
  }
}

void BM_UndoPaste(benchmark::State& state) {
  OpenFile dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  QApplication::clipboard()->setText(Values());
  for (auto _ : state) {
    state.PauseTiming();
    form.Workbench().actColarExecute();
    Show(form);
    state.ResumeTiming();
    form.Workbench().actDesfazerExecute();
    Show(form);
  }
}

void BM_ImportBin(benchmark::State& state) {
  OpenFile dialogs;
  dialogs.path = QStringLiteral("/tmp/prombin-workbench-%1.bin").arg(getpid());
  std::vector<char> image(std::size_t{kValues} * 8);
  for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 131);
  std::ofstream(dialogs.path.toStdString(), std::ios::binary)
      .write(image.data(), static_cast<std::streamsize>(image.size()));
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  Show(form);
  for (auto _ : state) {
    form.Workbench().actImportarExecute();
    Show(form);
    state.PauseTiming();
    if (List(form)->count() != kValues) state.SkipWithError("not all imported");
    form.Workbench().actDesfazerExecute();
    Show(form);
    state.ResumeTiming();
  }
  std::remove(dialogs.path.toLocal8Bit().constData());
}

// A bit toggled in the middle of the list: one item's text replaced, until the status line is
// current.
void BM_ReplaceItem(benchmark::State& state) {
  OpenFile dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  QApplication::clipboard()->setText(Values());
  form.Workbench().actColarExecute();
  Show(form);
  const int row = kValues / 2;
  bool high = false;
  for (auto _ : state) {
    high = !high;
    QString text = List(form)->item(row)->text();
    text[0] = high ? QLatin1Char('F') : QLatin1Char('0');
    form.Workbench().Push(new TReplaceItem(List(form), row, text, QStringLiteral("alternar bit")));
    Show(form);
  }
}

// Add at the end until the list and the status line show it (the undo untimed):
// the view's own layout of every row is part of it.
void BM_AppendItem(benchmark::State& state) {
  OpenFile dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  QApplication::clipboard()->setText(Values());
  form.Workbench().actColarExecute();
  Show(form);
  for (auto _ : state) {
    form.Workbench().Append(QStringLiteral("0123456789ABCDEF"));
    Show(form);
    state.PauseTiming();
    form.Workbench().actDesfazerExecute();
    Show(form);
    state.ResumeTiming();
  }
}

// The status line after a change of one item, its text replaced (range(0) 0:
// at the start, 1: in the middle) or (2) moved from the start to the middle,
// (3) replaced with a chip's padding of 1 MiB more.
void BM_StatusLine(benchmark::State& state) {
  QListWidget list;
  QStringList items;
  for (int i = 0; i < kValues; ++i)
    items << QStringLiteral("%1")
                 .arg(static_cast<qulonglong>(i) * 0x9E3779B97F4A7C15ull, 16, 16, QLatin1Char('0'))
                 .toUpper();
  list.addItems(items);
  list.setCurrentRow(kValues / 2);
  TListFacts facts;
  if (state.range(0) == 3) facts.SetPadding(std::uint64_t{2} << 20, 0xFF);
  facts.Update(list);
  const int row = state.range(0) == 1 ? kValues / 2 : 0;
  const int to = state.range(0) == 2 ? kValues / 2 : row;
  for (auto _ : state) {
    // As after a change: the items' bytes are kept, the sums taken again.
    facts.Removed(row, row);
    facts.Inserted(list, to, to);
    facts.Update(list);
    benchmark::DoNotOptimize(facts.StatusText(kValues / 2));
  }
}

// After a change that is not an insertion or removal (never one of the
// window's own): every item read again.
void BM_StatusLineFromScratch(benchmark::State& state) {
  QListWidget list;
  QStringList items;
  for (int i = 0; i < kValues; ++i)
    items << QStringLiteral("%1")
                 .arg(static_cast<qulonglong>(i) * 0x9E3779B97F4A7C15ull, 16, 16, QLatin1Char('0'))
                 .toUpper();
  list.addItems(items);
  TListFacts facts;
  for (auto _ : state) {
    facts.Reset();
    facts.Update(list);
    benchmark::DoNotOptimize(facts.StatusText(kValues / 2));
  }
}

BENCHMARK(BM_Paste)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_UndoPaste)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportBin)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ReplaceItem)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_AppendItem)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_StatusLine)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_StatusLineFromScratch)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
