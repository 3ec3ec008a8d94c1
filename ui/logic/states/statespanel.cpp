/*
 * Builds the picture of a state machine away from the GUI thread and shows it, or a message in its
 * place. A change raises requested_; Start, run at once when the panel is visible and otherwise at
 * the next show, reads the image and hands copies to a one-thread pool. The worker builds the
 * graph, lays it out and posts the model back, and Show takes it only if its number still equals
 * requested_. started_ and shown_ hold the number being built and the number on screen, so showing
 * the tab again does not repeat a build.
 */
#include "ui/logic/states/statespanel.h"

#include "logic/states.h"
#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/states/statediagram.h"
#include "ui/logic/states/statelayout.h"
#include "ui/logic/viewpages.h"

#include <QAction>
#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QThreadPool>
#include <QVBoxLayout>

using namespace prombin;

// Members initialise in the order they are declared, so diagram_ and message_ exist by the time
// pages_ takes them.
TStatesPanel::TStatesPanel(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                           QWidget* parent)
    : QWidget(parent), workbench_(&workbench), chip_(chip), dialogs_(dialogs),
      summary_(new QLabel(this)), notes_(new QLabel(this)),
      save_(new QPushButton(QStringLiteral("Salvar PNG..."), this)),
      message_(new QLabel(this)), diagram_(new TStateDiagram(this)),
      pages_(new TViewPages(diagram_, message_, this)), pool_(new QThreadPool(this)) {
  setObjectName(QStringLiteral("Estados"));
  setAccessibleName(QStringLiteral("Estados"));
  pool_->setMaxThreadCount(1); // one diagram at a time; a newer one cancels it
  summary_->setObjectName(QStringLiteral("ResumoEstados"));
  summary_->setAccessibleName(QStringLiteral("Resumo dos estados"));
  notes_->setObjectName(QStringLiteral("NotasEstados"));
  notes_->setAccessibleName(QStringLiteral("Notas dos estados"));
  notes_->setWordWrap(true);
  notes_->hide();
  message_->setObjectName(QStringLiteral("MensagemEstados"));
  message_->setAccessibleName(QStringLiteral("Mensagem dos estados"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  diagram_->setObjectName(QStringLiteral("DiagramaEstados"));
  diagram_->setAccessibleName(QStringLiteral("Diagrama de estados"));
  save_->setObjectName(QStringLiteral("SalvarPngEstados"));
  save_->setAccessibleName(QStringLiteral("Salvar diagrama como PNG"));
  save_->setEnabled(false);

  auto* saveAction = new QAction(save_->text(), this);
  saveAction->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_P));
  // The shortcut answers only while the focus is in this panel or a child of it, and needs the
  // action added to the panel.
  saveAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(saveAction);
  save_->setToolTip(saveAction->shortcut().toString(QKeySequence::NativeText));
  connect(saveAction, &QAction::triggered, this, [this] { Guard([this] { SavePicture(); }); });
  // The button goes through the action, so a click and the shortcut share one guarded path.
  connect(save_, &QPushButton::clicked, saveAction, &QAction::trigger);

  auto* top = new QHBoxLayout;
  top->addWidget(summary_, 1);
  top->addWidget(save_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(notes_);
  layout->addWidget(pages_, 1);
  setFocusProxy(pages_);
}

// The worker's lambda uses this to post its result, so the panel must outlive it. LayOutStates
// takes no cancel flag: a layout already begun is waited out here.
TStatesPanel::~TStatesPanel() {
  if (cancel_) cancel_->store(true);
  pool_->waitForDone(); // what the worker posts to this panel is dropped with it
}

// Slots and event handlers run their work through this, as an exception must not escape into Qt's
// event loop. Being noexcept, it ends the program if one gets past GuardWith.
template <class Action> void TStatesPanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

// All three values are stored before the single Changed, so a build sees them together and they
// count as one change.
void TStatesPanel::SetLogic(std::optional<logic::TLogic> logic, std::vector<bool> activeLow,
                            logic::TStyle style) {
  logic_ = std::move(logic);
  activeLow_ = std::move(activeLow);
  style_ = style;
  Changed();
}

void TStatesPanel::ListChanged() { Changed(); }

// While hidden only the number moves: three changes behind another tab take requested_ from 1 to
// 4, and the next show builds once, for 4.
void TStatesPanel::Changed() {
  ++requested_;
  if (isVisible()) Start();
}

void TStatesPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Guard([this] { Start(); });
}

// message_ keeps its old text while a diagram is shown, so the page on top decides, not the label.
QString TStatesPanel::Message() const {
  return pages_->ShowingMessage() ? message_->text() : QString();
}

QString TStatesPanel::Summary() const { return summary_->text(); }

// Goes straight to the diagram with no new build, since the highlight is no part of the model.
void TStatesPanel::SetPresentState(std::optional<std::uint64_t> code) {
  diagram_->SetPresentState(code ? std::optional<std::size_t>(static_cast<std::size_t>(*code))
                                 : std::nullopt);
}

void TStatesPanel::Start() {
  // Without the started_ test, hiding and showing the tab during a build would cancel it and begin
  // again.
  if (started_ == requested_ || shown_ == requested_) return;
  const int generation = requested_;
  if (!logic_) {
    ShowMessage(QStringLiteral("Nenhuma descrição lida sem falhas. Declare os registradores com "
                               "linhas .d (uma linha de DATA \"Q0.d\" e a linha de ADDRESS \"Q0\" "
                               "que ela alimenta) para ver os estados."),
                generation);
    return;
  }
  if (!workbench_) return;
  QListWidget& list = *workbench_->List();
  if (list.count() == 0) {
    ShowMessage(QStringLiteral("A lista está vazia: não há imagem para ler."), generation);
    return;
  }
  // Any text returned is shown as the reason, and the build ends before ChipImage is called.
  const QString refusal = ChipRefusal(ListImageSize(list), chip_);
  if (!refusal.isEmpty()) {
    ShowMessage(refusal, generation);
    return;
  }
  std::vector<std::uint8_t> image;
  try {
    image = ChipImage(list, chip_);
  } catch (const ConversionError&) {
    ShowMessage(QStringLiteral("A lista tem um item que não é hexadecimal: não há imagem para ler."),
                generation);
    return;
  }
  // Each worker has a flag of its own. Clearing the old flag, instead of making a new one, would
  // revive the worker just told to stop.
  if (cancel_) cancel_->store(true);
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  started_ = generation;
  summary_->setText(QStringLiteral("Calculando os estados..."));
  // What the worker needs is captured by value, so later changes to the panel do not reach it. Its
  // share of cancel keeps alive the flag whose bare pointer BuildStateGraph gets, even after
  // cancel_ is replaced.
  pool_->start([this, generation, logic = *logic_, image = std::move(image), activeLow = activeLow_,
                style = style_, fonts = diagram_->Fonts(), cancel = cancel_] {
    auto model = std::make_shared<TStateDiagramModel>();
    try {
      const logic::TStateGraph graph =
          logic::BuildStateGraph(logic, image, activeLow, style, cancel.get());
      // Nothing is posted after a cancel: either Start has moved on to a newer change or the panel
      // is being destroyed.
      if (graph.cancelled) return;
      *model = LayOutStates(graph, fonts);
    } catch (const std::exception& error) {
      model = std::make_shared<TStateDiagramModel>();
      // No full stop here: Show adds it to the message a model carries.
      model->message = QStringLiteral("O diagrama não foi feito: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    // Widgets may be touched only on their own thread, so Show is queued to run there.
    QMetaObject::invokeMethod(
        this, [this, model, generation] { Guard([&] { Show(model, generation); }); },
        Qt::QueuedConnection);
  });
}

// Marks the change as both started and shown, so Start does not try it again until the next one. A
// worker still busy with an older change may run on: Show drops its result by number.
void TStatesPanel::ShowMessage(const QString& message, int generation) {
  shown_ = started_ = generation;
  pages_->ShowMessage(message);
  summary_->clear();
  notes_->hide();
  save_->setEnabled(false);
  diagram_->SetModel(nullptr);
}

void TStatesPanel::Show(std::shared_ptr<const TStateDiagramModel> model, int generation) {
  if (generation != requested_) return; // a newer one is on its way
  if (!model->message.isEmpty()) {
    ShowMessage(model->message.left(1).toUpper() + model->message.mid(1) + QLatin1Char('.'),
                generation);
    return;
  }
  shown_ = generation;
  const std::size_t states = model->nodes.size(), transitions = model->edges.size();
  // Two states and one edge give "2 estados, 1 transição"; a reset state titled IDLE then adds ",
  // reset em IDLE".
  QString summary = QStringLiteral("%1 estados, %2 %3").arg(states).arg(transitions)
                        .arg(transitions == 1 ? QStringLiteral("transição")
                                              : QStringLiteral("transições"));
  for (const TDiagramNode& node : model->nodes)
    if (node.reset) summary += QStringLiteral(", reset em %1").arg(node.title);
  if (model->unreachable > 0)
    summary += QStringLiteral("; %1 fora do alcance do reset").arg(model->unreachable);
  summary_->setText(summary);
  notes_->setText(model->notes.join(QLatin1Char('\n')));
  notes_->setVisible(!model->notes.isEmpty());
  // The move comes last, after the counts and notes have been read from model.
  diagram_->SetModel(std::move(model));
  pages_->ShowView();
  save_->setEnabled(true);
}

void TStatesPanel::SavePicture() {
  // The button stays enabled while a newer diagram is built, and the shortcut ignores the button's
  // state, so the checks are made here: an outdated picture is not offered for saving.
  if (!Ready() || !Message().isEmpty() || diagram_->Model().nodes.empty()) return;
  const std::optional<QString> path = dialogs_.ExecuteSavePicture(QStringLiteral("estados.png"));
  if (!path) return;
  const QImage picture = diagram_->Picture();
  QSaveFile file(*path);
  if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
    file.cancelWriting();
    dialogs_.ShowMessage(QStringLiteral("Não foi possível salvar a imagem %1 (%2).\r"
                                        "Nenhum arquivo foi alterado.")
                             .arg(QDir::toNativeSeparators(*path), file.errorString()));
  }
}
