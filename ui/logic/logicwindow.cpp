#include "ui/logic/logicwindow.h"

#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/description/descriptionpanel.h"
#include "ui/logic/editedfile.h"
#include "ui/logic/gal/galpanel.h"
#include "ui/logic/gal/jedopen.h"
#include "ui/logic/imagejobs.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/logiccommand.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/microcode/micropanel.h"
#include "ui/logic/states/statespanel.h"
#include "ui/logic/textfile.h"
#include "ui/logic/truth/truthpanel.h"
#include "ui/logic/vectors/steppingpanel.h"
#include "ui/logic/vectors/vectorspanel.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

using namespace prombin;

namespace {

constexpr int kProgressDelay = 500; // ms an equations run goes on before its progress shows
constexpr int kShownFaults = 5;
constexpr int kPanelKeys = 6; // Ctrl+1 to Ctrl+6
constexpr qint64 kMaxJedecBytes = qint64{4} << 20;

const QString kApplyName = QStringLiteral("aplicar lógica");
const QString kOpenJedecName = QStringLiteral("abrir mapa de fusíveis");

} // namespace

TLogicWindow::TLogicWindow(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                           TTargetSource target, QWidget* parent)
    : QWidget(parent, Qt::Window), workbench_(&workbench), list_(workbench.List()), chip_(chip),
      dialogs_(dialogs), target_(std::move(target)), pool_(new QThreadPool(this)),
      progressDue_(new QTimer(this)) {
  setObjectName(QStringLiteral("Logica"));
  setWindowTitle(QStringLiteral("Lógica[*]"));
  setAccessibleName(QStringLiteral("Lógica"));
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  pool_->setMaxThreadCount(2); // a check may run beside an equations run

  CreateLayout(CreateActions());
  CreateConnections();
  setFocusProxy(description_->Editor());
  resize(1000, 640);
}

TLogicWindow::~TLogicWindow() {
  if (cancel_) cancel_->store(true);
  pool_->waitForDone(); // what the workers post to this window is dropped with it
}

template <class Action> void TLogicWindow::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

// Buttons and keys run the same actions; the keys work anywhere in this window.
QHBoxLayout* TLogicWindow::CreateActions() {
  // Made before the other buttons: Tab reaches them first.
  apply_ = new QPushButton(QStringLiteral("Aplicar à lista"), this);
  equations_ = new QPushButton(QStringLiteral("Equações da lista"), this);
  auto* buttons = new QHBoxLayout;
  AddButton(buttons,
            AddAction(QStringLiteral("Abrir..."), {QKeySequence(Qt::CTRL | Qt::Key_O)},
                      &TLogicWindow::OpenFile),
            "Abrir");
  AddButton(buttons,
            AddAction(QStringLiteral("Salvar"), {QKeySequence(Qt::CTRL | Qt::Key_S)},
                      &TLogicWindow::Save),
            "Salvar");
  AddButton(buttons,
            AddAction(QStringLiteral("Salvar como..."),
                      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &TLogicWindow::SaveAs),
            "SalvarComo");
  buttons->addSpacing(16);
  AddButton(
      buttons,
      AddAction(apply_->text(),
                {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
                &TLogicWindow::Apply),
      "Aplicar", apply_);
  AddButton(buttons,
            AddAction(equations_->text(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
                      &TLogicWindow::Equations),
            "Equacoes", equations_);
  AddAction(QString(), {QKeySequence(Qt::Key_Escape)}, &TLogicWindow::Escape);
  // Ctrl+1 to Ctrl+6: the panels on the right, the keyboard in them; Ctrl+0 the editor.
  for (int index = 0; index < kPanelKeys; ++index) {
    AddAction(QString(), {QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index))},
              [this, index] { ShowPanel(index); });
  }
  AddAction(QString(), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { Editor()->setFocus(); });
  // The vectors' keys, from anywhere in the window: their tab comes to the front.
  AddAction(QString(), {QKeySequence(Qt::Key_F5)}, [this] {
    panels_->setCurrentWidget(vectors_);
    vectors_->Run();
  });
  AddAction(QString(), {QKeySequence(Qt::Key_F8)}, [this] {
    panels_->setCurrentWidget(vectors_);
    vectors_->NextFailure(true);
  });
  AddAction(QString(), {QKeySequence(Qt::SHIFT | Qt::Key_F8)}, [this] {
    panels_->setCurrentWidget(vectors_);
    vectors_->NextFailure(false);
  });
  // The GAL's file, from anywhere in the window: its tab comes to the front.
  AddAction(QString(), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J)}, [this] {
    panels_->setCurrentWidget(gal_);
    gal_->Export();
  });
  buttons->addStretch();
  return buttons;
}

QAction* TLogicWindow::AddAction(const QString& text, const QList<QKeySequence>& keys,
                                 void (TLogicWindow::*handler)()) {
  return AddAction(text, keys, [this, handler] { (this->*handler)(); });
}

QAction* TLogicWindow::AddAction(const QString& text, const QList<QKeySequence>& keys,
                                 std::function<void()> handler) {
  auto* action = new QAction(text, this);
  action->setShortcuts(keys);
  action->setShortcutContext(Qt::WindowShortcut);
  connect(action, &QAction::triggered, this,
          [this, handler = std::move(handler)] { Guard(handler); });
  addAction(action);
  return action;
}

// A button for the action, its key in the tooltip; button: one made already.
void TLogicWindow::AddButton(QHBoxLayout* row, QAction* action, const char* name,
                             QPushButton* button) {
  if (button == nullptr) button = new QPushButton(action->text(), this);
  button->setObjectName(QString::fromLatin1(name));
  button->setAccessibleName(action->text());
  button->setToolTip(action->shortcuts().first().toString(QKeySequence::NativeText));
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  row->addWidget(button);
}

void TLogicWindow::CreateLayout(QHBoxLayout* buttons) {
  description_ = new TDescriptionPanel(
      *workbench_, *pool_, [this] { return Shape(); }, this);
  file_ = new TEditedFile(
      *description_->Editor(), dialogs_,
      {QStringLiteral("uma descrição"), QStringLiteral("logica.pld"),
       [](TDialogs& dialogs) { return dialogs.ExecuteOpenLogic(); },
       [](TDialogs& dialogs, const QString& name) { return dialogs.ExecuteSaveLogic(name); }},
      this);
  // Made before its panels: Tab reaches the tabs, then what the one shown holds.
  panels_ = new QTabWidget(this);
  panels_->setObjectName(QStringLiteral("Paineis"));
  panels_->setAccessibleName(QStringLiteral("Painéis"));
  truth_ = new TTruthPanel(*workbench_, chip_, description_->Editor()->font(), this);
  AddPanel(truth_, QStringLiteral("Tabela"));
  const auto read = [this] { return ReadDescription(); };
  vectors_ = new TVectorsPanel(*workbench_, chip_, dialogs_, *pool_, read, this);
  AddPanel(vectors_, QStringLiteral("Vetores"));
  stepping_ = new TSteppingPanel(*workbench_, chip_, dialogs_, read, this);
  AddPanel(stepping_, QStringLiteral("Simular"));
  states_ = new TStatesPanel(*workbench_, chip_, dialogs_, this);
  AddPanel(states_, QStringLiteral("Estados"));
  microcode_ = new TMicrocodePanel(*workbench_, chip_, {}, this); // given each reading
  AddPanel(microcode_, QStringLiteral("Microcódigo"));
  gal_ = new TGalPanel(
      *workbench_, dialogs_, [this] { return Editor()->toPlainText(); },
      [this] { return JedecName(); }, this);
  AddPanel(gal_, QStringLiteral("GAL"));
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(description_);
  split->addWidget(panels_);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  split->setSizes({1000, 1000}); // halves, whatever the panels ask for

  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("Estado"));
  status_->setAccessibleName(QStringLiteral("Estado"));
  progress_ = new QProgressBar(this);
  progress_->setObjectName(QStringLiteral("Progresso"));
  progress_->setAccessibleName(QStringLiteral("Progresso das equações"));
  progress_->setTextVisible(false);
  progress_->hide();
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(progress_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);
}

// A tab of the right side; its key is Ctrl+ its place (Ctrl+1 the first),
// which shows it with the keyboard in it (the panel's focus proxy).
void TLogicWindow::AddPanel(QWidget* panel, const QString& title) {
  const int index = panels_->addTab(panel, title);
  if (index < kPanelKeys) {
    panels_->setTabToolTip(
        index,
        QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_1 + index)).toString(QKeySequence::NativeText));
  }
}

void TLogicWindow::ShowPanel(int index) {
  if (index >= panels_->count()) return;
  panels_->setCurrentIndex(index);
  panels_->currentWidget()->setFocus(Qt::ShortcutFocusReason);
}

void TLogicWindow::CreateConnections() {
  progressDue_->setSingleShot(true);
  progressDue_->setInterval(kProgressDelay);
  connect(progressDue_, &QTimer::timeout, this, [this] {
    progress_->show();
    status_->setText(QStringLiteral("Escrevendo as equações... Esc para parar."));
  });
  connect(description_, &TDescriptionPanel::checked, this,
          [this](const TLogicCheck& check) { Guard([&] { ShowCheck(check); }); });
  connect(stepping_, &TSteppingPanel::presentStateChanged, states_,
          &TStatesPanel::SetPresentState);
  connect(microcode_, &TMicrocodePanel::goToLine, this, [this](int line, int column) {
    Editor()->GoTo(line, column);
    Editor()->setFocus(Qt::OtherFocusReason);
  });
  connect(description_, &TDescriptionPanel::chipWanted, this, &TLogicWindow::chipWanted);
  connect(description_->Editor()->document(), &QTextDocument::modificationChanged, this,
          &QWidget::setWindowModified);
  connect(file_, &TEditedFile::pathChanged, this, [this](const QString& path) {
    setWindowTitle(QStringLiteral("Lógica - %1[*]").arg(QFileInfo(path).fileName()));
    description_->SetPath(path);
  });
  connect(file_, &TEditedFile::saved, this, [this](const QString& path) {
    status_->setText(QStringLiteral("Salvo em %1").arg(ShownPath(path)));
  });
  // What the panels show follows the list, the chip and the description.
  connect(workbench_, &TListWorkbench::itemsChanged, this, [this] {
    Guard([this] {
      truth_->ListChanged();
      vectors_->MarkStale();
      stepping_->MarkStale();
      states_->ListChanged();
      microcode_->Changed();
    });
  });
  connect(&chip_, &TChipChoice::changed, this, [this] {
    Guard([this] {
      description_->Recheck(); // the chip is part of what the text is read under
      truth_->ListChanged();
      vectors_->MarkStale();
      stepping_->MarkStale();
      states_->ListChanged();
    });
  });
  connect(description_->Editor(), &QPlainTextEdit::textChanged, this, [this] {
    Guard([this] {
      vectors_->MarkStale();
      stepping_->MarkStale();
    });
  });
}

void TLogicWindow::Open() {
  if (!isVisible()) {
    show();
    Editor()->setFocus();
  }
  raise();
  activateWindow();
}

void TLogicWindow::closeEvent(QCloseEvent* event) {
  if (running_ && cancel_) cancel_->store(true);
  vectors_->Stop();
  QWidget::closeEvent(event);
}

// Esc: stops what runs (the equations, then the vectors), else closes the window.
void TLogicWindow::Escape() {
  if (running_) {
    cancel_->store(true);
    status_->setText(QStringLiteral("Parando..."));
    return;
  }
  if (vectors_->Running()) {
    vectors_->Stop();
    return;
  }
  close();
}

TLogicEditor* TLogicWindow::Editor() const { return description_->Editor(); }

TTruthTable* TLogicWindow::Table() { return truth_->Table(); }

void TLogicWindow::CheckNow() { description_->CheckNow(); }

bool TLogicWindow::Checked() const { return description_->Checked(); }

void TLogicWindow::FilterNow() { truth_->FilterNow(); }

std::optional<logic::TChipShape> TLogicWindow::Shape() const {
  return ChipShape(chip_.Device(), chip_.Blank());
}

void TLogicWindow::ShowCheck(const TLogicCheck& check) {
  ShowFaultCount(check.faultCount);
  if (check.logic) TakeNames(check.logic->names, check.activeLow, check.logic->shape.dataBits);
  if (check.logic || check.faultCount == 0) TakeMachine(check);
  microcode_->Take(check);
  gal_->Changed();
}

// The states follow the last text read without faults (none for a blank one).
void TLogicWindow::TakeMachine(const TLogicCheck& check) {
  states_->SetLogic(check.logic, check.activeLow, StyleOf(Editor()->toPlainText().toStdString()));
}

// The description read now for a run of the panels, its faults shown; none while it has faults.
std::optional<logic::TLogic> TLogicWindow::ReadDescription() {
  TLogicCheck check = description_->CheckAtOnce();
  ShowFaultCount(check.faultCount);
  microcode_->Take(check); // the pause's reading is not coming: this one took its place
  if (!check.logic) return std::nullopt;
  TakeNames(check.logic->names, check.activeLow, check.logic->shape.dataBits);
  return std::move(check.logic);
}

void TLogicWindow::ShowFaultCount(std::size_t count) {
  if (running_) return; // the run's own status stays
  status_->setText(count == 0   ? QString()
                   : count == 1 ? QStringLiteral("1 falha.")
                                : QStringLiteral("%1 falhas.").arg(count));
}

void TLogicWindow::TakeNames(const logic::TNames& names, const std::vector<bool>& activeLow,
                             int dataBits) {
  truth_->SetNames(names, activeLow);
  const QStringList shown = ShownDataNames(names, activeLow, dataBits);
  if (shown != dataNames_) {
    dataNames_ = shown;
    Q_EMIT dataNamesChanged(dataNames_);
  }
}

void TLogicWindow::Apply() {
  if (running_ || !workbench_) return;
  const TLogicCheck check = description_->CheckAtOnce();
  ShowFaultCount(check.faultCount);
  microcode_->Take(check);
  if (!check.logic) {
    QString text = QStringLiteral("A descrição tem falhas; a lista não foi alterada.");
    for (std::size_t i = 0; i < check.faults.size() && i < kShownFaults; ++i)
      text += QLatin1Char('\r') + FaultText(check.faults[i]);
    dialogs_.ShowMessage(text);
    return;
  }
  const logic::TImageResult built = logic::BuildImage(*check.logic, std::nullopt);
  if (!built.ok) {
    dialogs_.ShowMessage(OpenBitsRefusal(*check.logic, built.openBits, ChipName(chip_)));
    return;
  }
  TImageItems items = ItemsOfImage(built.image, target_());
  if (!items.items) {
    dialogs_.ShowMessage(items.refusal);
    return;
  }
  workbench_->Push(new TReplaceList(list_, std::move(*items.items), kApplyName));
  TakeNames(check.logic->names, check.activeLow, check.logic->shape.dataBits);
  TakeMachine(check); // shown with the list it made, before typing pauses
  status_->setText(QStringLiteral("A lista tem agora a imagem da descrição (%1 bytes).")
                       .arg(built.image.size()));
}

void TLogicWindow::Equations() {
  if (running_ || !workbench_) return;
  TEquationsPlan plan = PlanEquations(*list_, chip_, Editor()->toPlainText().toStdString());
  if (!plan.job) {
    dialogs_.ShowMessage(plan.refusal);
    return;
  }
  RunEquations(std::move(*plan.job));
}

void TLogicWindow::RunEquations(TEquationsJob job) {
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const int run = ++run_;
  SetRunning(true);
  pool_->start([this, job = std::move(job), cancel = cancel_, run] {
    const auto progress = [this, run](int done, int total) {
      QMetaObject::invokeMethod(
          this,
          [this, run, done, total] {
            if (run != run_) return;
            progress_->setRange(0, total);
            progress_->setValue(done);
          },
          Qt::QueuedConnection);
    };
    TEquationsText written = WriteJobEquations(job, cancel.get(), progress);
    QMetaObject::invokeMethod(
        this,
        [this, written = std::move(written), run, note = job.note] {
          Guard([&] {
            if (run == run_) EquationsDone(written.text, written.cancelled, written.failure, note);
          });
        },
        Qt::QueuedConnection);
  });
}

void TLogicWindow::EquationsDone(const std::string& text, bool cancelled, const QString& failure,
                                 const QString& note) {
  SetRunning(false);
  if (!failure.isEmpty()) {
    status_->clear();
    dialogs_.ShowMessage(
        QStringLiteral("As equações não foram escritas: %1\rO texto não mudou.").arg(failure));
  } else if (cancelled) {
    status_->setText(QStringLiteral("Equações interrompidas; o texto não mudou."));
  } else {
    Editor()->ReplaceAll(QString::fromStdString(text));
    status_->setText(QStringLiteral("Equações da lista escritas (Ctrl+Z as desfaz).") + note);
  }
}

void TLogicWindow::SetRunning(bool running) {
  running_ = running;
  Editor()->setReadOnly(running);
  apply_->setEnabled(!running);
  equations_->setEnabled(!running);
  if (running) {
    progress_->setRange(0, 0);
    progressDue_->start();
  } else {
    progressDue_->stop();
    progress_->hide();
  }
}

void TLogicWindow::OpenFile() {
  if (const std::optional<QString> path = dialogs_.ExecuteOpenLogic()) OpenPath(*path);
}

bool TLogicWindow::OpenPath(const QString& path) {
  QFile probe(path);
  const QByteArray start = probe.open(QIODevice::ReadOnly) ? probe.read(1) : QByteArray();
  if (IsJedecFile(path, std::string_view(start.constData(), static_cast<std::size_t>(start.size()))))
    return OpenJedecFile(path);
  if (!file_->OpenPath(path)) return false;
  CheckNow();
  return true;
}

// The equations of a .jed into the editor (one undo step there), its image
// into the list (one undo step of the list), as Equations and Apply would.
bool TLogicWindow::OpenJedecFile(const QString& path) {
  if (!workbench_) return false;
  if (running_) {
    dialogs_.ShowMessage(QStringLiteral("As equações da lista estão sendo escritas no editor; "
                                        "espere que terminem, ou pare-as com Esc, e abra o "
                                        "mapa de novo."));
    return false;
  }
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs_.ShowMessage(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(ShownPath(path)));
    return false;
  }
  const QByteArray bytes = file.read(kMaxJedecBytes + 1);
  if (bytes.size() > kMaxJedecBytes) {
    dialogs_.ShowMessage(
        QStringLiteral("%1 tem mais de 4 MiB; não é um mapa de fusíveis.").arg(ShownPath(path)));
    return false;
  }
  if (file.error() != QFileDevice::NoError) {
    dialogs_.ShowMessage(QStringLiteral("Não foi possível ler o arquivo %1.").arg(ShownPath(path)));
    return false;
  }
  const std::string_view text(bytes.constData(), static_cast<std::size_t>(bytes.size()));
  const fusemap::TSourceStyle style = StyleOf(Editor()->toPlainText().toStdString()) == logic::TStyle::stCupl
                                          ? fusemap::TSourceStyle::ssCupl
                                          : fusemap::TSourceStyle::ssGalasm;
  TJedOpening opening = OpenJedec(text, {}, style);
  if (!opening.ok && !opening.candidates.isEmpty()) {
    // The fuse count serves several parts: the user says which.
    const std::optional<int> chosen = dialogs_.ExecuteChoose(
        QStringLiteral("%1 serve a mais de uma peça. Qual é?").arg(QFileInfo(path).fileName()),
        opening.candidates);
    if (!chosen) return false;
    opening = OpenJedec(text, opening.candidates[*chosen].toStdString(), style);
  }
  if (!opening.ok) {
    dialogs_.ShowMessage(QStringLiteral("O mapa de fusíveis %1 não foi lido: %2\rO texto não mudou.")
                             .arg(ShownPath(path), opening.fault));
    return false;
  }
  std::optional<QStringList> items;
  if (opening.image) {
    TImageItems made = ItemsOfImage(*opening.image, target_());
    if (!made.items) {
      dialogs_.ShowMessage(made.refusal);
      return false; // nothing changed
    }
    items = std::move(made.items);
  }
  const QString name = QFileInfo(path).fileName();
  Editor()->ReplaceAll(QString::fromStdString(opening.source));
  file_->Detach(QFileInfo(path).completeBaseName() + QStringLiteral(".pld"));
  setWindowTitle(QStringLiteral("Lógica - equações de %1[*]").arg(name));
  const QString part = QString::fromLatin1(opening.device->name.data(),
                                           static_cast<qsizetype>(opening.device->name.size()));
  // A PAL's equations are fitted into the GAL that replaces it.
  if (!gal_->ChoosePart(part))
    gal_->ChoosePart(opening.device->pins == 20 ? QStringLiteral("GAL16V8") : QStringLiteral("GAL20V8"));
  QString status = QStringLiteral("Equações de %1 (%2, modo %3) no editor (Ctrl+Z as desfaz).")
                       .arg(name, part,
                            QString::fromLatin1(fusemap::ModeName(opening.mode).data(),
                                                static_cast<qsizetype>(fusemap::ModeName(opening.mode).size())));
  if (items) {
    workbench_->Push(new TReplaceList(list_, std::move(*items), kOpenJedecName));
    status += QStringLiteral(" A lista tem agora a sua imagem (%1 bytes).").arg(opening.image->size());
  } else {
    status += QStringLiteral(" A lista não mudou: %1.").arg(opening.noImage);
  }
  CheckNow();
  status_->setText(status);
  if (!opening.notes.isEmpty())
    dialogs_.ShowMessage(QStringLiteral("Notas da leitura de %1:\r").arg(name) +
                         opening.notes.join(QLatin1Char('\r')));
  return true;
}

// The .jed's proposed name: the description's own, else the window's default.
QString TLogicWindow::JedecName() const {
  return file_->Path().isEmpty() ? QStringLiteral("logica.jed")
                                 : QFileInfo(file_->Path()).completeBaseName() + QStringLiteral(".jed");
}

void TLogicWindow::Save() { file_->Save(); }

void TLogicWindow::SaveAs() { file_->SaveAs(); }
