/*
 * Joins the vector editor, its fault list, the run and the timing diagram. An edit raises
 * requested_ and, after a pause, StartCheck reads the text on a pool thread; Run sends text, logic
 * and image to the pool in the same way. Both post their results back as queued calls, and
 * requested_ and generation_ let the panel drop an answer that is no longer the latest. RunDone
 * gives the timing to the diagram, from which a click or NextFailure leads back to the vector's
 * line through GoToStep.
 */
#include "ui/logic/vectors/vectorspanel.h"

#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/editedfile.h"
#include "ui/logic/faultlist.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/textfile.h"
#include "ui/logic/vectors/listimage.h"
#include "ui/logic/vectors/timingdiagram.h"
#include "ui/logic/vectors/vectorrun.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

using namespace prombin;

namespace {

constexpr int kCheckDelay = 250;     // ms of no typing before the text is read
constexpr int kPictureWidth = 16384; // pixels of a saved diagram at most

// The number with its noun, singular for exactly 1: "1 falha", but "0 falhas" and "2 falhas". The
// nouns are read as UTF-8, so they may carry accents.
QString Count(std::size_t count, const char* one, const char* many) {
  return QStringLiteral("%1 %2").arg(count).arg(QString::fromUtf8(count == 1 ? one : many));
}

} // namespace

TVectorsPanel::TVectorsPanel(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                             QThreadPool& pool, TLogicSource logic, QWidget* parent)
    : QWidget(parent), workbench_(&workbench), chip_(chip), dialogs_(dialogs), pool_(pool),
      logic_(std::move(logic)), editor_(new TLogicEditor(this)), checkDue_(new QTimer(this)) {
  QWidget* buttons = CreateButtons();
  editor_->setObjectName(QStringLiteral("EditorVetores"));
  editor_->setAccessibleName(QStringLiteral("Vetores de teste"));
  editor_->setPlaceholderText(QStringLiteral("// por exemplo, para a descrição do lado:\n"
                                             "ORDER: A2, A1, A0, %2, nCS0, nCS1;\n"
                                             "VECTORS:\n"
                                             "000 LH\n"
                                             "110 HL"));
  auto* faultsLabel = new QLabel(QStringLiteral("Falhas:"), this);
  faults_ = new TFaultList(*editor_, TFaultList::TKind::fkFaults, this);
  faults_->setObjectName(QStringLiteral("FalhasVetores"));
  faults_->setAccessibleName(QStringLiteral("Falhas dos vetores"));
  // About four lines of text, so that a long list of faults scrolls instead of taking room from
  // the editor.
  faults_->setMaximumHeight(faults_->fontMetrics().height() * 4);
  faultsLabel->setBuddy(faults_);
  diagram_ = new TTimingDiagram(this);
  diagram_->setObjectName(QStringLiteral("Diagrama"));
  diagram_->setAccessibleName(QStringLiteral("Diagrama de tempo"));
  diagram_->setFont(editor_->font());
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("EstadoVetores"));
  status_->setAccessibleName(QStringLiteral("Resultado dos vetores"));
  file_ = new TEditedFile(
      *editor_, dialogs_,
      {QStringLiteral("um arquivo de vetores"), QStringLiteral("vetores.si"),
       [](TDialogs& dialogs) { return dialogs.ExecuteOpenVectors(); },
       [](TDialogs& dialogs, const QString& name) { return dialogs.ExecuteSaveVectors(name); }},
      this);

  auto* text = new QWidget(this);
  auto* textLayout = new QVBoxLayout(text);
  textLayout->setContentsMargins(0, 0, 0, 0);
  textLayout->addWidget(editor_, 1);
  textLayout->addWidget(faultsLabel);
  textLayout->addWidget(faults_);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(text);
  split->addWidget(diagram_);
  // Equal sizes larger than the space there is: the splitter scales them down, giving text and
  // diagram half each.
  split->setSizes({1000, 1000});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(buttons);
  layout->addWidget(split, 1);
  layout->addWidget(status_);
  // Last of the building steps, since it connects the editor, fault list, diagram and file object,
  // which must exist by then.
  CreateConnections();
  setFocusProxy(editor_);
}

TVectorsPanel::~TVectorsPanel() {
  // Asks a run still on the pool to end early. The worker holds its own shared pointer to the
  // flag, so the flag outlives the panel.
  if (cancel_) cancel_->store(true);
}

// Runs an action through GuardWith with the workbench. As this is noexcept, an exception that got
// past GuardWith would end the program.
template <class Action> void TVectorsPanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

// The file's buttons (no keys: Ctrl+O and Ctrl+S are the description's), run, picture.
QWidget* TVectorsPanel::CreateButtons() {
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // Makes one button whose click calls the given member function inside Guard. The button is
  // returned because Run and RunDone must later disable and enable "Executar".
  const auto add = [&](const QString& text, const char* name, const QString& tip,
                       void (TVectorsPanel::*handler)()) {
    auto* button = new QPushButton(text, row);
    button->setObjectName(QString::fromLatin1(name));
    button->setAccessibleName(text);
    button->setToolTip(tip);
    connect(button, &QPushButton::clicked, this,
            [this, handler] { Guard([&] { (this->*handler)(); }); });
    layout->addWidget(button);
    return button;
  };
  add(QStringLiteral("Abrir..."), "AbrirVetores",
      QStringLiteral("Abre um arquivo de vetores (*.si)"), &TVectorsPanel::OpenFile);
  add(QStringLiteral("Salvar"), "SalvarVetores", QStringLiteral("Salva os vetores no seu arquivo"),
      &TVectorsPanel::SaveFile);
  add(QStringLiteral("Salvar como..."), "SalvarVetoresComo",
      QStringLiteral("Salva os vetores em outro arquivo"), &TVectorsPanel::SaveFileAs);
  layout->addSpacing(16);
  run_ = add(QStringLiteral("Executar"), "Executar", QStringLiteral("F5"), &TVectorsPanel::Run);
  add(QStringLiteral("Salvar diagrama..."), "SalvarDiagrama",
      QStringLiteral("O diagrama como imagem PNG"), &TVectorsPanel::SavePicture);
  fileName_ = new QLabel(row);
  fileName_->setObjectName(QStringLiteral("ArquivoVetores"));
  fileName_->setAccessibleName(QStringLiteral("Arquivo de vetores"));
  layout->addWidget(fileName_, 1);
  return row;
}

void TVectorsPanel::CreateConnections() {
  checkDue_->setSingleShot(true);
  checkDue_->setInterval(kCheckDelay);
  connect(checkDue_, &QTimer::timeout, this, [this] { Guard([this] { StartCheck(); }); });
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] {
    Guard([this] {
      // Each edit gives the text a new number, which makes the answer of a check already under way
      // out of date. Starting the timer again restarts its 250 ms, so steady typing causes no
      // reading until it pauses.
      ++requested_;
      checkDue_->start();
      MarkStale();
    });
  });
  // Both signals lead to the same place, so a fault can be reached by keyboard or by a single
  // click.
  const auto goTo = [this](QListWidgetItem* item) {
    Guard([&] { faults_->GoTo(faults_->row(item)); });
  };
  connect(faults_, &QListWidget::itemActivated, this, goTo);
  connect(faults_, &QListWidget::itemClicked, this, goTo);
  connect(diagram_, &TTimingDiagram::stepClicked, this,
          [this](std::int64_t step) { Guard([&] { GoToStep(step); }); });
  connect(file_, &TEditedFile::pathChanged, this, [this](const QString& path) {
    fileName_->setText(QFileInfo(path).fileName());
    fileName_->setToolTip(ShownPath(path));
  });
  connect(file_, &TEditedFile::saved, this, [this](const QString& path) {
    SetStatus(QStringLiteral("Vetores salvos em %1").arg(ShownPath(path)));
  });
}

void TVectorsPanel::OpenFile() {
  // A file just opened is checked at once, without waiting for the typing delay.
  if (file_->Open()) StartCheck();
}

void TVectorsPanel::SaveFile() { file_->Save(); }

void TVectorsPanel::SaveFileAs() { file_->SaveAs(); }

// Read as one types: the faults of the text itself; those of its names come with a run.
void TVectorsPanel::StartCheck() {
  // This check covers the text as it stands, so one still waiting on the timer would only repeat
  // it.
  checkDue_->stop();
  const int generation = requested_;
  // The text is copied out of the editor here, on the panel's thread, because widgets may not be
  // touched from a worker.
  pool_.start([this, generation, text = editor_->toPlainText().toStdString()] {
    auto faults = std::make_shared<TVectorFaults>();
    try {
      *faults = ReadVectorFaults(text);
    } catch (const std::exception& error) {
      // An exception while reading becomes the only fault shown, instead of escaping from the
      // pool's thread.
      faults->faults = {{0, 0, error.what()}};
      faults->count = 1;
    }
    // Queued, so the fault list is changed on the panel's own thread and not on the worker.
    QMetaObject::invokeMethod(
        this,
        [this, generation, faults] {
          Guard([&] {
            // If check 5 was started and the user typed again, requested_ is 6 and the faults of 5
            // are dropped; the timer brings a check of the newer text.
            if (generation != requested_) return;
            checked_ = generation;
            faults_->Show(faults->faults);
          });
        },
        Qt::QueuedConnection);
  });
}

void TVectorsPanel::Run() {
  // One run at a time. workbench_ is a QPointer, which turns null when the workbench is destroyed.
  if (running_ || !workbench_) return;
  const std::optional<logic::TLogic> logic = logic_();
  if (!logic) {
    SetStatus(QStringLiteral("A descrição tem falhas: os vetores usam os nomes dela."), true);
    return;
  }
  QString why;
  // The image is made for the logic just read, so the description has to be read first. Without an
  // image, why holds the reason for the message and no run state has been touched yet.
  std::optional<std::vector<std::uint8_t>> image =
      ImageForLogic(*workbench_->List(), chip_, *logic, QStringLiteral("os vetores"), why);
  if (!image) {
    dialogs_.ShowMessage(why + QStringLiteral("\rOs vetores não foram executados."));
    return;
  }
  // The run reads this same text and RunDone shows its faults, so the pending check is cancelled
  // and the text counts as checked.
  checkDue_->stop();
  checked_ = requested_;
  // A new flag for each run, so a stop asked of an earlier one cannot end this one.
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const int generation = ++generation_;
  running_ = true;
  run_->setEnabled(false);
  SetStatus(QStringLiteral("Executando os vetores... Esc para parar."));
  // The worker gets copies of the text and logic, the image moved in, and a share of the flag, so
  // later edits do not reach a run under way.
  pool_.start([this, generation, text = editor_->toPlainText().toStdString(), logic = *logic,
               image = std::move(*image), cancel = cancel_] {
    auto run = std::make_shared<TVectorRun>();
    try {
      *run = RunVectorText(text, logic, image, cancel.get());
    } catch (const std::exception& error) {
      *run = TVectorRun();
      // The result was reset first, so nothing half made is shown; a count above 0 makes RunDone
      // take its fault path.
      run->faults.faults = {{0, 0, error.what()}};
      run->faults.count = 1;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, run] {
          Guard([&] {
            if (generation == generation_) RunDone(run);
          });
        },
        Qt::QueuedConnection);
  });
}

void TVectorsPanel::Stop() {
  // Only raises the flag. The panel stays in its running state until the worker's result arrives
  // and RunDone clears it.
  if (running_ && cancel_) cancel_->store(true);
}

void TVectorsPanel::RunDone(const std::shared_ptr<TVectorRun>& run) {
  // Cleared before the faults are looked at, so both outcomes allow another run.
  running_ = false;
  run_->setEnabled(true);
  // Shown even when empty, which clears the faults left from before. With faults the function then
  // returns early and the diagram keeps its previous data.
  faults_->Show(run->faults.faults);
  if (run->faults.count > 0) {
    SetStatus(QStringLiteral("Os vetores têm falhas (%1); nada foi executado.")
                  .arg(Count(run->faults.count, "falha", "falhas")),
              true);
    return;
  }
  vectors_ = run->vectors;
  failed_ = run->failed;
  // The timing is moved, not copied, as it can be large; run->timing must not be read after this.
  diagram_->SetData(std::move(run->timing));
  ShowCount();
  // Has to follow ShowCount, whose text it extends. An interrupted run still shows the vectors
  // simulated up to then.
  if (run->cancelled) SetStatus(status_->text() + QStringLiteral(" (execução interrompida)"));
}

void TVectorsPanel::ShowCount() {
  // With 12 vectors and 1 failing: "12 vetores, 1 falha (F8: a próxima)". The key is mentioned
  // only when there is a failure to go to.
  QString text = Count(vectors_, "vetor", "vetores") + QStringLiteral(", ") +
                 Count(failed_, "falha", "falhas");
  if (failed_ > 0) text += QStringLiteral(" (F8: a próxima)");
  SetStatus(text, failed_ > 0);
}

void TVectorsPanel::MarkStale() {
  // With no steps there is nothing to grey, and a diagram already stale keeps the status text it
  // has, so further edits do not overwrite a later message.
  if (diagram_->Data().Steps() == 0 || diagram_->Stale() || running_) return;
  diagram_->SetStale(true);
  SetStatus(QStringLiteral("Resultado desatualizado: a lista, o chip ou um texto mudou. F5 executa "
                           "de novo."));
}

void TVectorsPanel::NextFailure(bool forward) {
  const TTimingData& data = diagram_->Data();
  // A negative step means no failure further on in that direction. With failures at 3 and 9 and 9
  // marked, going forward finds none and wraps to 3; going back from 3 wraps to 9.
  std::int64_t step = data.FailureFrom(diagram_->Current(), forward);
  if (step < 0 && !data.Failures().empty()) // round the end, as F8 in the list
    step = forward ? data.Failures().front() : data.Failures().back();
  if (step < 0) return;
  diagram_->SetCurrent(step);
  GoToStep(step);
}

// The editor's cursor on the line of the step's vector.
void TVectorsPanel::GoToStep(std::int64_t step) {
  // The lines are those of the text that was run. Once the diagram is stale that text may have
  // changed, and the cursor stays where it is rather than land on another vector.
  const int line = diagram_->Data().Line(step);
  if (line > 0 && !diagram_->Stale()) editor_->GoTo(line, 1);
}

void TVectorsPanel::SavePicture() {
  if (diagram_->Data().Steps() == 0) {
    SetStatus(QStringLiteral("Não há diagrama: F5 executa os vetores."), true);
    return;
  }
  const std::optional<QString> path = dialogs_.ExecuteSavePicture(QStringLiteral("diagrama.png"));
  if (!path) return;
  // Picture fills these in, as a diagram wider than the limit is drawn only in part and the status
  // must say which part.
  std::int64_t first = 0;
  std::int64_t count = 0;
  const QImage picture = diagram_->Picture(kPictureWidth, first, count);
  QSaveFile file(*path);
  // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
  // any of the three steps leaves an existing picture as it was.
  if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit()) {
    file.cancelWriting();
    dialogs_.ShowMessage(QStringLiteral("Não foi possível salvar a imagem %1 (%2).\r"
                                        "Nenhum arquivo foi alterado.")
                             .arg(ShownPath(*path), file.errorString()));
    return;
  }
  // Steps count from 0 but are shown from 1: first 200 and count 50 read "vetores 201 a 250".
  SetStatus(QStringLiteral("Diagrama salvo em %1 (vetores %2 a %3)")
                .arg(ShownPath(*path))
                .arg(first + 1)
                .arg(first + count));
}

// The colour is set on every call, since a label once shown in the fault colour would otherwise
// keep it for ordinary messages.
void TVectorsPanel::SetStatus(const QString& text, bool fault) {
  QPalette palette = status_->palette();
  palette.setColor(QPalette::WindowText,
                   fault ? TFaultList::Colour() : this->palette().color(QPalette::WindowText));
  status_->setPalette(palette);
  status_->setText(text);
}
