// The Estados tab with a 64-state sequencer (6 state lines, 2 inputs, 192
// transitions): the graph of its image; dot's layout and the whole diagram
// painted; and the tab end to end, from a change of the list to the diagram
// painted.

#include "logic/states.h"
#include "ui/Unit1.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/states/statediagram.h"
#include "ui/logic/states/statelayout.h"
#include "ui/logic/states/statespanel.h"

#include <QCoreApplication>
#include <QImage>
#include <QListWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace prombin;

class NoDialogs final : public TDialogs {
public:
  void ShowMessage(const QString& text) override {
    std::fprintf(stderr, "message: %s\n", qPrintable(text));
  }
  std::optional<QString> ExecuteSave(const QString&) override { return std::nullopt; }
  std::optional<QString> ExecuteOpen() override { return std::nullopt; }
  TErrorChoice ShowError(const QString&) override { return TErrorChoice::ecOK; }
};

// A0 go, A1 skip, A2..A7 the state; D0..D5 its next state, D6 and D7 outputs.
logic::TLogic Machine() {
  logic::TLogic machine;
  machine.shape = logic::TChipShape{"", 8, 8, std::nullopt};
  machine.names.address = {"go", "skip", "S0", "S1", "S2", "S3", "S4", "S5"};
  machine.names.data = {"S0", "S1", "S2", "S3", "S4", "S5", "ready", "load"};
  machine.bits.resize(8);
  for (int r = 0; r < 6; ++r) machine.sequential.registers.push_back({r, r + 2, "S" + std::to_string(r)});
  for (int s = 0; s < 64; s += 8) machine.sequential.stateNames.push_back({"ST" + std::to_string(s), s});
  return machine;
}

std::vector<std::uint8_t> Image() {
  std::vector<std::uint8_t> image(256);
  for (unsigned a = 0; a < 256; ++a) {
    const unsigned go = a & 1, skip = a >> 1 & 1, state = a >> 2;
    const unsigned next = go ? (state + 1) % 64 : skip ? (state * 5 + 7) % 64 : state;
    const unsigned ready = state % 3 == 0, load = go && state % 2 == 0;
    image[a] = static_cast<std::uint8_t>(next | ready << 6 | load << 7);
  }
  return image;
}

// The state lines are S5..S0; the state code the address' high six bits.
QString Items() {
  const std::vector<std::uint8_t> image = Image();
  QString items;
  for (const std::uint8_t byte : image) items += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
  return items.toUpper();
}

void BM_StateGraph64(benchmark::State& state) {
  const logic::TLogic machine = Machine();
  const std::vector<std::uint8_t> image = Image();
  for (auto _ : state) {
    const logic::TStateGraph graph = logic::BuildStateGraph(machine, image);
    benchmark::DoNotOptimize(graph.edges.size());
  }
}
BENCHMARK(BM_StateGraph64)->Unit(benchmark::kMillisecond);

// Laid out and a screenful painted (the view of 900 x 700).
void BM_LayOutAndPaint64(benchmark::State& state) {
  const logic::TStateGraph graph = logic::BuildStateGraph(Machine(), Image());
  TStateDiagram diagram;
  diagram.resize(900, 700);
  diagram.show();
  for (auto _ : state) {
    diagram.SetModel(std::make_shared<const TStateDiagramModel>(LayOutStates(graph, diagram.Fonts())));
    diagram.viewport()->repaint();
  }
  if (const char* path = std::getenv("PROMBIN_STATES_PNG")) diagram.Picture().save(path);
  state.counters["states"] = static_cast<double>(diagram.Model().nodes.size());
  state.counters["transitions"] = static_cast<double>(diagram.Model().edges.size());
  state.counters["width"] = diagram.Model().bounds.width();
  state.counters["height"] = diagram.Model().bounds.height();
}
BENCHMARK(BM_LayOutAndPaint64)->Unit(benchmark::kMillisecond);

// The whole diagram as Salvar PNG draws it.
void BM_Picture64(benchmark::State& state) {
  TStateDiagram diagram;
  diagram.SetModel(std::make_shared<const TStateDiagramModel>(
      LayOutStates(logic::BuildStateGraph(Machine(), Image()), diagram.Fonts())));
  for (auto _ : state) benchmark::DoNotOptimize(diagram.Picture().constBits());
}
BENCHMARK(BM_Picture64)->Unit(benchmark::kMillisecond);

// A list changed (the same image again) until the tab has painted its diagram.
void BM_TabFollowsTheList64(benchmark::State& state) {
  NoDialogs dialogs;
  TForm1 form(dialogs, [](std::exception_ptr) {});
  auto* list = form.findChild<QListWidget*>(QStringLiteral("ListBox1"));
  const QString items = Items();
  for (int at = 0; at < items.size(); at += 16) list->addItem(items.mid(at, 16));
  TStatesPanel panel(form.Workbench(), form.Chip(), dialogs, nullptr);
  panel.resize(900, 700);
  panel.show();
  panel.SetLogic(Machine(), {}, logic::TStyle::stPalasm);
  for (auto _ : state) {
    panel.ListChanged();
    while (!panel.Ready()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    panel.Diagram()->viewport()->repaint();
  }
  if (!panel.Message().isEmpty()) state.SkipWithError(qPrintable(panel.Message()));
}
BENCHMARK(BM_TabFollowsTheList64)->Unit(benchmark::kMillisecond);

} // namespace
