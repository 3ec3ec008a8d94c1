// One tick of Timer1 on a window where nothing changed since the previous
// tick: the window's whole running cost, paid 200 times a second.

#include "ui/Unit1.h"
#include "ui/dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>

#include <benchmark/benchmark.h>

namespace {

class NoDialogs final : public TDialogs {
public:
  void ShowMessage(const QString&) override {}
  std::optional<QString> ExecuteSave(const QString&) override { return std::nullopt; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }
};

// Args: number of items in the list, whether the entry holds a complete value.
void BM_TickUnchanged(benchmark::State& state) {
  NoDialogs dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  form.show();
  auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  for (int i = 0; i < state.range(0); ++i)
    list->addItem(QStringLiteral("11AA22BB33CC44DD"));
  if (state.range(1) != 0)
    form.findChild<QLineEdit*>(QStringLiteral("EDT4BITS"))->setText(QStringLiteral("1A2B3C4D"));
  form.Timer1Timer(); // brings every derived state in line; later ticks change nothing
  QCoreApplication::processEvents();
  for (auto _ : state)
    form.Timer1Timer();
}
BENCHMARK(BM_TickUnchanged)
    ->ArgNames({"items", "entry"})
    ->ArgsProduct({{0, 65536}, {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
