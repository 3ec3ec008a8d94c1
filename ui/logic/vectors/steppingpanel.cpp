/*
 * Steps a simulation of the described logic over the list's image, one input change, clock or
 * reset at a time. run_ holds the simulation and stays null while the description or the list
 * cannot give one. An action calls Ensure, which restarts a missing or stale run, then changes the
 * run and hands the new steps to ShowSteps, which appends them to the diagram and ends in ShowNow.
 * MakeToggles fixes the diagram's rows, and ShowSteps has to supply its cells in that same order.
 * MarkStale only flags the run, so it stays on view until the next action.
 */
#include "ui/logic/vectors/steppingpanel.h"

#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/faultlist.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/textfile.h"
#include "ui/logic/vectors/listimage.h"
#include "ui/logic/vectors/steprun.h"
#include "ui/logic/vectors/timingdiagram.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace prombin;

namespace {

constexpr int kKeys = 9; // inputs with a key: 1 to 9
constexpr int kTogglesPerRow = 4;

// An index past the names and an empty name both fall back to the prefix and the index, such as
// A3.
QString Name(const std::vector<std::string>& names, int index, char prefix) {
  if (static_cast<std::size_t>(index) < names.size() && !names[index].empty())
    return QString::fromStdString(names[index]);
  return QStringLiteral("%1%2").arg(QLatin1Char(prefix)).arg(index);
}

} // namespace

TSteppingPanel::TSteppingPanel(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                               TLogicSource logic, QWidget* parent)
    : QWidget(parent), workbench_(&workbench), chip_(chip), dialogs_(dialogs),
      logic_(std::move(logic)) {
  setFocusPolicy(Qt::StrongFocus); // the keys below act here, never in the description
  QWidget* buttons = CreateButtons();
  toggles_ = new QWidget(this);
  togglesLayout_ = new QGridLayout(toggles_);
  togglesLayout_->setContentsMargins(0, 0, 0, 0);
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("EstadoAtual"));
  state_->setAccessibleName(QStringLiteral("Estado presente"));
  outputs_ = new QLabel(this);
  outputs_->setObjectName(QStringLiteral("Saidas"));
  outputs_->setAccessibleName(QStringLiteral("Saídas e palavra"));
  outputs_->setWordWrap(true);
  diagram_ = new TTimingDiagram(this);
  diagram_->setObjectName(QStringLiteral("DiagramaExecucao"));
  diagram_->setAccessibleName(QStringLiteral("Diagrama da execução"));
  diagram_->setFocusPolicy(Qt::ClickFocus);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("EstadoSimulacao"));
  status_->setAccessibleName(QStringLiteral("Estado da simulação"));
  status_->setWordWrap(true);
  // Needs status_ to exist already, so it comes after the labels are made.
  SetStatus(QStringLiteral("Teclas: 1 a 9 as entradas, Espaço o relógio, R o reset."));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(buttons);
  layout->addWidget(toggles_);
  layout->addWidget(state_);
  layout->addWidget(outputs_);
  layout->addWidget(diagram_, 1);
  layout->addWidget(status_);
}

// Defined here because destroying run_ needs the full TStepRun type.
TSteppingPanel::~TSteppingPanel() = default;

// Qt's handlers go through here because it is noexcept: an exception that got past GuardWith would
// end the program instead of unwinding into Qt's event loop.
template <class Action> void TSteppingPanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

// Buttons that never take the focus, so the keys keep acting on the panel.
QWidget* TSteppingPanel::CreateButtons() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  const auto add = [&](const QString& text, const char* name, const QString& key,
                       void (TSteppingPanel::*handler)()) {
    auto* button = new QPushButton(text, row);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setToolTip(key);
    button->setFocusPolicy(Qt::NoFocus);
    // handler is captured by value, since the parameter of add is long gone when a click arrives.
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Guard([&] { (this->*handler)(); }); });
    layout->addWidget(button);
  };
  add(QStringLiteral("Clock"), "Clock", QStringLiteral("Espaço"), &TSteppingPanel::Clock);
  add(QStringLiteral("Reset"), "Reset", QStringLiteral("R"), &TSteppingPanel::Reset);
  add(QStringLiteral("Reiniciar"), "Reiniciar", QStringLiteral("Recomeça a execução"),
      &TSteppingPanel::Restart);
  add(QStringLiteral("Salvar execução como vetores..."), "SalvarExecucao",
      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S).toString(QKeySequence::NativeText),
      &TSteppingPanel::SaveRun);
  layout->addStretch();
  // A shortcut of the panel, working while the focus is on it or on a child such as the diagram,
  // and the same key the button shows in its tooltip.
  auto* save = new QAction(this);
  save->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S));
  save->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(save, &QAction::triggered, this, [this] { Guard([this] { SaveRun(); }); });
  addAction(save);
  return row;
}

void TSteppingPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A start that failed is tried again each time the panel is shown. A run that exists is left
  // alone, even a stale one, so hiding the panel does not lose it.
  if (!run_) Guard([this] { Restart(); });
}

void TSteppingPanel::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  // The keypad modifier is let through so that the digits of the numeric keypad work too. Other
  // modifiers leave the key to the base class.
  if (event->modifiers() != Qt::NoModifier && event->modifiers() != Qt::KeypadModifier) {
    QWidget::keyPressEvent(event);
    return;
  }
  Guard([&] {
    // The key codes of the digits are consecutive, so key 3 becomes index 2. Toggle itself ignores
    // an index beyond the inputs.
    if (key >= Qt::Key_1 && key <= Qt::Key_9) {
      Toggle(key - Qt::Key_1);
    } else if (key == Qt::Key_Space) {
      Clock();
    } else if (key == Qt::Key_R) {
      Reset();
    } else {
      // Lets the key go on to the parent widget, as it would if the panel did not handle keys.
      event->ignore();
    }
  });
}

// Drops the old run before trying for a new one, so each early return leaves run_ null and Ensure
// reports failure. stale_ can be cleared at once, because a null run_ is enough to make the next
// action try again.
void TSteppingPanel::Restart() {
  run_.reset();
  stale_ = false;
  // Listeners drop the old present state now; ShowNow sends the new one if the start succeeds.
  Q_EMIT presentStateChanged(std::nullopt);
  const std::optional<logic::TLogic> logic = logic_();
  if (!logic) {
    MakeToggles();
    diagram_->SetData(TTimingData());
    SetStatus(
        QStringLiteral("A descrição tem falhas: a simulação usa os nomes e as linhas .d dela."),
        true);
    return;
  }
  // Told here, not in a box: this runs when the tab is first shown.
  QString why;
  std::optional<std::vector<std::uint8_t>> image =
      ImageForLogic(*workbench_->List(), chip_, *logic, QStringLiteral("a simulação"), why);
  if (!image) {
    MakeToggles();
    diagram_->SetData(TTimingData());
    SetStatus(MessageLines(why), true);
    return;
  }
  run_ = std::make_unique<TStepRun>(*logic, std::move(*image));
  // The diagram needs its rows before ShowSteps appends cells to them. Starting from 0 draws
  // whatever steps the new run already holds.
  MakeToggles();
  ShowSteps(0);
  // Comes after ShowSteps, whose ShowNow writes the step count into the same label and would
  // replace this text.
  SetStatus(
      logic->sequential.registers.empty()
          ? QStringLiteral("A descrição não tem registradores (linhas .d): o relógio não muda "
                           "nada, as entradas sim.")
          : QStringLiteral("Teclas: 1 a 9 as entradas, Espaço o relógio, R o reset."));
}

// A toggle per input, its key beside it; the diagram's rows for the run.
void TSteppingPanel::MakeToggles() {
  // Later: a click on one of them may be what restarts the run.
  for (QCheckBox* box : inputs_) {
    // Detached at once although deleted later, so the new boxes, which take the same object names,
    // do not share toggles_ with the old ones.
    box->hide();
    box->setParent(nullptr);
    box->deleteLater();
  }
  inputs_.clear();
  // Without a run there are no inputs to offer, so the panel is left with no toggles.
  if (!run_) return;
  const logic::TLogic& logic = run_->Logic();
  std::vector<TTimingSignal> rows;
  const std::vector<int>& lines = run_->Inputs();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const QString name = Name(logic.names.address, lines[i], 'A');
    const bool keyed = i < static_cast<std::size_t>(kKeys);
    auto* box =
        new QCheckBox(keyed ? QStringLiteral("%1: %2").arg(i + 1).arg(name) : name, toggles_);
    box->setObjectName(QStringLiteral("Entrada%1").arg(i + 1));
    box->setAccessibleName(name);
    box->setFocusPolicy(Qt::NoFocus);
    if (keyed) box->setToolTip(QStringLiteral("Tecla %1").arg(i + 1));
    // clicked comes from the user's action and not from setChecked, so ShowNow can set the boxes
    // from the run without toggling the inputs again.
    connect(box, &QCheckBox::clicked, this,
            [this, i] { Guard([&] { Toggle(static_cast<int>(i)); }); });
    // Filled row by row, four to a row: the sixth input, i = 5, lands in row 1, column 1.
    togglesLayout_->addWidget(box, static_cast<int>(i) / kTogglesPerRow,
                              static_cast<int>(i) % kTogglesPerRow);
    inputs_.push_back(box);
    rows.push_back({name, 1});
  }
  // From here the order is the reset if there is one, the clock, the registers, then the data bits
  // from bit 0. ShowSteps builds its cells in this order, so a row added or moved here has to
  // change there too.
  if (run_->HasReset()) rows.push_back({QString::fromStdString(logic.sequential.resetInput), 1});
  rows.push_back({QString::fromStdString(run_->ClockName()), 1, true});
  for (const logic::TRegister& reg : logic.sequential.registers)
    rows.push_back({QString::fromStdString(reg.name), 1});
  std::vector<bool> activeLow(static_cast<std::size_t>(logic.shape.dataBits), false);
  const QStringList outputs = ShownDataNames(logic.names, activeLow, logic.shape.dataBits);
  for (const QString& name : outputs) rows.push_back({name, 1});
  diagram_->SetData(TTimingData(std::move(rows)));
}

// Also restarts a stale run, so references and step counts taken from run_ before this call must
// not be used after it.
bool TSteppingPanel::Ensure() {
  if (!run_ || stale_) Restart();
  return run_ != nullptr;
}

void TSteppingPanel::Toggle(int index) {
  // The index is checked after Ensure, since a restart may bring a description with fewer inputs.
  // With 3 inputs, key 7 gives index 6 and does nothing.
  if (!Ensure() || index < 0 || static_cast<std::size_t>(index) >= run_->Inputs().size()) return;
  // The count before the change is the index of the first new step, so ShowSteps appends just what
  // this action added.
  const std::size_t from = run_->Steps().size();
  run_->Toggle(run_->Inputs()[static_cast<std::size_t>(index)]);
  ShowSteps(from);
}

// On a stale run one press does both: Ensure starts afresh and the clock then acts on the new run.
void TSteppingPanel::Clock() {
  if (!Ensure()) return;
  const std::size_t from = run_->Steps().size();
  run_->Clock();
  ShowSteps(from);
}

void TSteppingPanel::Reset() {
  if (!Ensure()) return;
  const std::size_t from = run_->Steps().size();
  run_->Reset();
  ShowSteps(from);
}

// The steps from `from` on appended to the diagram, then the board as it is now.
void TSteppingPanel::ShowSteps(std::size_t from) {
  const logic::TLogic& logic = run_->Logic();
  const std::vector<TStepRun::TStep>& steps = run_->Steps();
  std::vector<TTimingCell> cells;
  for (std::size_t s = from; s < steps.size(); ++s) {
    const TStepRun::TStep& step = steps[s];
    cells.clear();
    // Picks one bit out of a value and its mask of unknown bits: with value 6, bit 2 gives (6 >>
    // 2) & 1 = 1.
    const auto level = [](std::uint32_t value, std::uint32_t unknown, int bit) {
      return TTimingCell{(value >> bit) & 1, (unknown >> bit) & 1, 0, 0, false};
    };
    // An input is always known, hence the mask of 0. Its bit is the address line itself, not its
    // place among the toggles.
    for (const int line : run_->Inputs()) cells.push_back(level(step.address, 0, line));
    // Shows whether the reset is asserted, not the level of its line.
    if (run_->HasReset()) cells.push_back({step.resetAsserted ? 1u : 0u, 0, 0, 0, false});
    cells.push_back({step.clock == 'C' ? 1u : 0u, 0, 0, 0, false});
    for (std::size_t reg = 0; reg < logic.sequential.registers.size(); ++reg) {
      cells.push_back(level(step.registers, step.registersUnknown, static_cast<int>(reg)));
    }
    for (int bit = 0; bit < logic.shape.dataBits; ++bit)
      cells.push_back(level(step.word, step.wordUnknown, bit));
    // No count goes with the pointer, so there must be one cell for each row of the diagram.
    diagram_->Append(cells.data(), 0);
  }
  ShowNow();
}

void TSteppingPanel::ShowNow() {
  const logic::TLogic& logic = run_->Logic();
  const TStepRun::TStep& now = run_->Now();
  // inputs_ and run_->Inputs() run in parallel, as MakeToggles made one box for each input in the
  // same order.
  for (std::size_t i = 0; i < inputs_.size(); ++i)
    inputs_[i]->setChecked(((now.address >> run_->Inputs()[i]) & 1) != 0);
  const std::optional<std::uint64_t> code = run_->StateCode();
  const QString name = QString::fromStdString(run_->StateName());
  // Without a code the registers are unknown. Otherwise the code is shown in hex, after the
  // state's name if it has one: code 10 named ESPERA reads "ESPERA (A)".
  QString state = !code ? QStringLiteral("desconhecido (registradores em X)")
                  : name.isEmpty()
                      ? QString::number(*code, 16).toUpper()
                      : QStringLiteral("%1 (%2)").arg(name, QString::number(*code, 16).toUpper());
  state_->setText(QStringLiteral("Estado: %1").arg(state));
  Q_EMIT presentStateChanged(code);
  QStringList levels;
  const std::vector<bool> activeLow(static_cast<std::size_t>(logic.shape.dataBits), false);
  const QStringList names = ShownDataNames(logic.names, activeLow, logic.shape.dataBits);
  for (int bit = 0; bit < logic.shape.dataBits; ++bit) {
    const bool unknown = ((now.wordUnknown >> bit) & 1) != 0;
    levels << QStringLiteral("%1=%2").arg(
        names[bit], unknown ? QStringLiteral("X") : QString::number((now.word >> bit) & 1));
  }
  outputs_->setText(QStringLiteral("Saídas: %1   Palavra: %2")
                        .arg(levels.join(QLatin1Char(' ')),
                             TimingHex(now.word, now.wordUnknown, logic.shape.dataBits)));
  diagram_->SetCurrent(diagram_->Data().Steps() - 1);
  SetStatus(QStringLiteral("%1 passos").arg(run_->Steps().size()));
}

void TSteppingPanel::MarkStale() {
  // Returning when already stale means a series of edits sends the signal and the message only
  // once.
  if (!run_ || stale_) return;
  // The run is kept, so its diagram stays on view and SaveRun can still write it.
  stale_ = true;
  diagram_->SetStale(true);
  Q_EMIT presentStateChanged(std::nullopt);
  SetStatus(QStringLiteral("A lista, o chip ou a descrição mudou: a próxima ação recomeça a "
                           "execução."));
}

void TSteppingPanel::SaveRun() {
  if (!run_) {
    SetStatus(QStringLiteral("Não há execução para salvar."), true);
    return;
  }
  const std::optional<QString> path = dialogs_.ExecuteSaveVectors(QStringLiteral("execucao.si"));
  // Without a path, or when the write fails, the status line keeps its earlier text.
  if (!path || !WriteTextFile(*path, QString::fromStdString(run_->Vectors()), dialogs_)) return;
  SetStatus(QStringLiteral("Execução salva como vetores em %1 (%2 vetores)")
                .arg(ShownPath(*path))
                .arg(run_->Steps().size()));
}

void TSteppingPanel::SetStatus(const QString& text, bool fault) {
  QPalette palette = status_->palette();
  // The ordinary colour is read from the panel, as the label's own palette may still hold the
  // fault colour from the message before.
  palette.setColor(QPalette::WindowText,
                   fault ? TFaultList::Colour() : this->palette().color(QPalette::WindowText));
  status_->setPalette(palette);
  status_->setText(text);
}
