// One tick of Timer1 on a window where nothing changed since the previous
// tick: the window's whole running cost, paid 200 times a second.

#include "ui/Unit1.h"
#include "ui/dialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class NoDialogs final : public TDialogs {
public:
  void ShowMessage(const QString&) override {}
  std::optional<QString> ExecuteSave(const QString&) override { return std::nullopt; }
  std::optional<QString> ExecuteOpen() override { return std::nullopt; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }
};

// A shown window with items in the list and, if entry, a complete value.
void Prepare(TForm1& form, benchmark::State& state) {
  form.show();
  auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  for (int i = 0; i < state.range(0); ++i)
    list->addItem(QStringLiteral("11AA22BB33CC44DD"));
  if (state.range(1) != 0)
    form.findChild<QLineEdit*>(QStringLiteral("EDT4BITS"))->setText(QStringLiteral("1A2B3C4D"));
  form.Timer1Timer(); // brings every derived state in line; later ticks change nothing
  QCoreApplication::processEvents();
}

void BM_TickUnchanged(benchmark::State& state) {
  NoDialogs dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  Prepare(form, state);
  for (auto _ : state)
    form.Timer1Timer();
}

// As in the running program, where 5 ms of sleep leave the caches cold: each
// tick follows a sweep through more memory than the caches hold.
void BM_TickUnchangedCold(benchmark::State& state) {
  NoDialogs dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  Prepare(form, state);
  std::vector<char> sweep(std::size_t{64} << 20);
  for (auto _ : state) {
    state.PauseTiming();
    for (std::size_t i = 0; i < sweep.size(); i += 64)
      sweep[i] = static_cast<char>(sweep[i] + 1);
    benchmark::ClobberMemory();
    state.ResumeTiming();
    form.Timer1Timer();
  }
}
BENCHMARK(BM_TickUnchangedCold)
    ->ArgNames({"items", "entry"})
    ->ArgsProduct({{0, 65536, 131072}, {1}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(200)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_TickUnchanged)
    ->ArgNames({"items", "entry"})
    ->ArgsProduct({{0, 65536, 131072}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace
