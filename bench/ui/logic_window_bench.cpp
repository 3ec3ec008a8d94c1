// The Logic window: the check of a 200-line description as the worker runs
// it; Apply of a 64 KiB image (16 address lines) until the list is drawn;
// the equations of a 2 KiB decoder image in the list until they are in the
// editor; the truth table of 64 K rows: one screenful painted, and a filter
// over every row; a screenful of a timing diagram of 100,000 steps; 100,000
// test vectors run (F5) until their diagram is painted; one step of a state
// machine (Space) until it is painted.

#include "ui/Unit1.h"
#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/logicwindow.h"
#include "ui/logic/truth/truthtable.h"
#include "ui/logic/vectors/steppingpanel.h"
#include "ui/logic/vectors/timingdiagram.h"
#include "ui/logic/vectors/vectorspanel.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

class NoDialogs final : public TDialogs {
public:
  void ShowMessage(const QString& text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  std::optional<QString> ExecuteSave(const QString&) override { return std::nullopt; }
  std::optional<QString> ExecuteOpen() override { return std::nullopt; }
  TErrorChoice ShowError(const QString& message) override {
    std::fprintf(stderr, "error: %s\n", qPrintable(message));
    return TErrorChoice::ecOK;
  }
};

QListWidget* List(TForm1& form) { return form.findChild<QListWidget*>(QStringLiteral("ListBox1")); }

// 16 address lines, a field, and 8 outputs of 24 products each: 200 lines.
// Products of five literals with a field's range in every eighth, as
// decoders are written; or, with ranges, a range of the whole address in each.
std::string Description200(bool ranges = false) {
  std::string text = "; an address decoder and a few functions of a 64 KiB PROM\n"
                     "; 8 outputs, 24 products each\n"
                     "; the field reads the whole address\n"
                     "\n"
                     "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7 A8 A9 A10 A11 A12 A13 A14 A15\n"
                     "DATA nROM0 nROM1 nRAM nIO RD WR D6 D7\n"
                     "FIELD addr = [A15..A0]\n"
                     "\n";
  static const char* const names[] = {"/nROM0", "/nROM1", "/nRAM", "/nIO", "RD", "WR", "D6", "D7"};
  for (int bit = 0; bit < 8; ++bit) {
    text += std::string(names[bit]) + " = ";
    for (int term = 0; term < 24; ++term) {
      if (term > 0) text += "\n    + ";
      char low[8];
      std::snprintf(low, sizeof low, "%X", term * 0x400 + bit);
      const int line = (bit + term) % 16;
      text += "A" + std::to_string(line) + " * /A" + std::to_string((line + 1 + bit) % 16);
      if (ranges || term % 8 == 7) {
        text += std::string(" * addr:[") + low + "..FFFF]";
      } else {
        text += " * A" + std::to_string((line + 3) % 16) + " * /A" +
                std::to_string((line + 7) % 16) + " * A" + std::to_string((line + 11) % 16);
      }
    }
    text += "\n";
  }
  return text;
}

std::unique_ptr<TForm1> Window(TDialogs& dialogs) {
  auto form = std::make_unique<TForm1>(dialogs, [](std::exception_ptr) {});
  form->show();
  QCoreApplication::processEvents();
  return form;
}

TLogicWindow* OpenLogic(TForm1& form, TDialogs& dialogs) {
  auto* window = new TLogicWindow(
      form.Workbench(), form.Chip(), dialogs, [] { return prombin::TTargetDevice::td8Bits; },
      &form);
  window->resize(1000, 800);
  window->Open();
  QCoreApplication::processEvents();
  return window;
}

void BM_Check200Lines(benchmark::State& state) {
  const std::string text = Description200(state.range(0) != 0);
  int lines = 0;
  for (char c : text) lines += c == '\n';
  for (auto _ : state) {
    const TLogicCheck check = CheckLogic(text, std::nullopt);
    if (!check.faults.empty()) {
      state.SkipWithError(check.faults.front().message.c_str());
      break;
    }
    benchmark::DoNotOptimize(check.logic->bits.data());
  }
  state.counters["lines"] = lines;
}

// Ctrl+Return with a description of 16 lines: the list replaced and repainted.
void BM_Apply64K(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = Window(dialogs);
  TLogicWindow* window = OpenLogic(*form, dialogs);
  window->Editor()->setPlainText(QString::fromStdString(Description200()));
  QListWidget* list = List(*form);
  for (auto _ : state) {
    window->Apply();
    list->viewport()->repaint();
    state.PauseTiming();
    if (list->count() != 8192) state.SkipWithError("not 64 KiB in the list");
    QCoreApplication::processEvents(); // the truth table follows after the list
    state.ResumeTiming();
  }
}

// Ctrl+Shift+E over 2 KiB of a decoder (11 lines): until the text is in the editor.
void BM_Equations2K(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = Window(dialogs);
  for (int item = 0; item < 256; ++item) {
    QString text;
    for (int i = 0; i < 8; ++i) {
      const int a = item * 8 + i;
      const int byte = ((a >> 8) == 0 ? 0 : 1) | ((a >> 9) == 3 ? 0 : 2) |
                       ((a & 0x7F0) == 0x7E0 ? 0 : 4) | (a < 0x100 ? 8 : 0) | 0xF0;
      text += QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    }
    form->Workbench().Append(text);
  }
  TLogicWindow* window = OpenLogic(*form, dialogs);
  for (auto _ : state) {
    window->Equations();
    while (window->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    state.PauseTiming();
    if (!window->Editor()->toPlainText().contains(QLatin1String("ADDRESS")))
      state.SkipWithError("no equations");
    window->Editor()->clear();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
}

// The truth table of 64 KiB: a screenful in the middle, or the filter over every row.
TTruthTable* FullTable(TForm1& form, TDialogs& dialogs, TLogicWindow*& window) {
  window = OpenLogic(form, dialogs);
  window->Editor()->setPlainText(QString::fromStdString(Description200()));
  window->Apply();
  window->CheckNow();
  while (!window->Checked()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  TTruthTable* table = window->Table();
  table->verticalScrollBar()->setValue(table->verticalScrollBar()->maximum() / 2);
  QCoreApplication::processEvents();
  return table;
}

void BM_TablePaint(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = Window(dialogs);
  TLogicWindow* window = nullptr;
  TTruthTable* table = FullTable(*form, dialogs, window);
  for (auto _ : state) table->viewport()->repaint();
  state.counters["rows"] = table->viewport()->height() / table->RowHeight();
  state.counters["columns"] = table->Headers().size();
}

void BM_Filter64K(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = Window(dialogs);
  TLogicWindow* window = nullptr;
  TTruthTable* table = FullTable(*form, dialogs, window);
  auto* filter = window->findChild<QLineEdit*>(QStringLiteral("MostrarOnde"));
  const QString expressions[] = {QStringLiteral("/nROM0 * A8 + RD $ addr:[8000..BFFF]"),
                                 QStringLiteral("/nRAM * /nIO + WR * A15")};
  int which = 0;
  for (auto _ : state) {
    filter->setText(expressions[which ^= 1]);
    window->FilterNow();
  }
  state.counters["shown"] = static_cast<double>(table->RowCount());
}

// 100,000 steps of 16 lines, a clock and two 8-bit buses, one step in 50 failing;
// the view in the middle, 1000 x 600 pixels.
void BM_TimingPaint(benchmark::State& state) {
  std::vector<TTimingSignal> rows{{QStringLiteral("CLK"), 1, true}};
  for (int line = 0; line < 16; ++line) rows.push_back({QStringLiteral("sinal%1").arg(line), 1});
  rows.push_back({QStringLiteral("dados"), 8});
  rows.push_back({QStringLiteral("endereco"), 8});
  TTimingData data(rows);
  constexpr std::int64_t kSteps = 100000;
  data.Reserve(kSteps);
  std::vector<TTimingCell> cells(rows.size());
  std::uint32_t noise = 1;
  for (std::int64_t step = 0; step < kSteps; ++step) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
      noise = noise * 1664525u + 1013904223u;
      TTimingCell& cell = cells[row];
      cell.got = row == 0 ? 1 : noise >> 8;
      cell.unknown = row == 3 && step % 7 == 0 ? 1 : 0;
      cell.compared = row > 0 ? 0xFF : 0;
      cell.expected = cell.got & 0xFF;
      cell.mismatch = row == 5 && step % 50 == 0;
      if (cell.mismatch) cell.expected ^= 1;
    }
    data.Append(cells.data(), static_cast<int>(step) + 10);
  }
  TTimingDiagram diagram;
  diagram.resize(1000, 600);
  diagram.SetData(std::move(data));
  diagram.show();
  QCoreApplication::processEvents();
  diagram.SetCurrent(kSteps / 2);
  QCoreApplication::processEvents();
  for (auto _ : state) diagram.viewport()->repaint();
  state.counters["steps"] =
      static_cast<double>(diagram.viewport()->width() / diagram.ColumnWidth());
  state.counters["rows"] = static_cast<double>(diagram.Data().Rows());
}

// 8 inputs, 8 outputs of two inputs each; 100,000 vectors expecting what the
// image holds, 1 in 1,000 failing.
void BM_Vectors100K(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = Window(dialogs);
  TLogicWindow* window = OpenLogic(*form, dialogs);
  std::string text = "ADDRESS A0 A1 A2 A3 A4 A5 A6 A7\nDATA D0 D1 D2 D3 D4 D5 D6 D7\n";
  for (int bit = 0; bit < 8; ++bit) {
    text += "D" + std::to_string(bit) + " = A" + std::to_string(bit) + " $ A" +
            std::to_string((bit + 3) % 8) + "\n";
  }
  window->Editor()->setPlainText(QString::fromStdString(text));
  window->Apply();
  std::string vectors = "FIELD in = [A7..A0];\nFIELD out = [D7..D0];\nORDER: in, out;\nVECTORS:\n";
  char line[32];
  for (int i = 0; i < 100000; ++i) {
    const int in = (i * 37) & 0xFF;
    int out = 0;
    for (int bit = 0; bit < 8; ++bit) out |= (((in >> bit) ^ (in >> ((bit + 3) % 8))) & 1) << bit;
    if (i % 1000 == 999) out ^= 1;
    std::snprintf(line, sizeof line, "'%02X' \"%02X\"\n", in, out);
    vectors += line;
  }
  TVectorsPanel* panel = window->Vectors();
  panel->Editor()->setPlainText(QString::fromStdString(vectors));
  window->Panels()->setCurrentWidget(panel);
  QCoreApplication::processEvents();
  for (auto _ : state) {
    panel->Run();
    while (panel->Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    panel->Diagram()->viewport()->repaint();
  }
  state.counters["vectors"] = static_cast<double>(panel->Diagram()->Data().Steps());
  state.counters["failures"] = static_cast<double>(panel->Diagram()->Data().Failures().size());
}

// A two-bit counter: Space until the step is painted, a thousand steps on.
void BM_Step(benchmark::State& state) {
  NoDialogs dialogs;
  std::unique_ptr<TForm1> form = Window(dialogs);
  TLogicWindow* window = OpenLogic(*form, dialogs);
  window->Editor()->setPlainText(
      QStringLiteral("ADDRESS EN Q0 Q1 RST\nDATA Q0.d Q1.d TOP D3 D4 D5 D6 D7\n$DEFINE IDLE 0\n"
                     "Q0.d = Q0 $ EN\nQ1.d = Q1 $ Q0 * EN\nTOP = Q0 * Q1\nQ0.ar = RST\n"
                     "D3 = 0\nD4 = 0\nD5 = 0\nD6 = 0\nD7 = 0\n"));
  window->Apply();
  window->ShowPanel(2);
  QCoreApplication::processEvents();
  TSteppingPanel* panel = window->Stepping();
  panel->Reset();
  panel->Toggle(0);
  for (int i = 0; i < 1000; ++i) panel->Clock();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    panel->Clock();
    panel->repaint();
  }
  state.counters["steps"] = static_cast<double>(panel->Diagram()->Data().Steps());
}

BENCHMARK(BM_Check200Lines)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Apply64K)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Equations2K)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TablePaint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Filter64K)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_TimingPaint)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// The run is on a worker thread: its CPU time counts too.
BENCHMARK(BM_Vectors100K)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Step)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace
