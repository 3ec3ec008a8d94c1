#include "ui/logic/logicwindow.h"

#include "ui/bits/bitsimage.h"
#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listimport.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/logiccommand.h"
#include "ui/logic/logiceditor.h"
#include "ui/logic/truthtable.h"

#include "lines/dumptext.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBlock>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <bit>

using namespace prombin;

namespace {

constexpr int kCheckDelay = 250;    // ms of no typing before the text is checked
constexpr int kFilterDelay = 150;   // ms of no typing before the filter is applied
constexpr int kProgressDelay = 500; // ms an equations run goes on before its progress shows
constexpr qint64 kMaxTextBytes = qint64{4} << 20;
constexpr int kShownFaults = 5;

const QString kApplyName = QStringLiteral("aplicar lógica");
const QColor kFaultText(180, 0, 0);

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

bool Blank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

TLogicWindow::TLogicWindow(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs,
                           TTargetSource target, QWidget* parent)
    : QWidget(parent, Qt::Window), workbench_(&workbench), list_(workbench.List()), chip_(chip),
      dialogs_(dialogs), target_(std::move(target)), editor_(new TLogicEditor(this)),
      faults_(new QListWidget(this)), filter_(new QLineEdit(this)), count_(new QLabel(this)),
      table_(new TTruthTable(this)), status_(new QLabel(this)), progress_(new QProgressBar(this)),
      apply_(new QPushButton(QStringLiteral("Aplicar à lista"), this)),
      equations_(new QPushButton(QStringLiteral("Equações da lista"), this)),
      checkDue_(new QTimer(this)), filterDue_(new QTimer(this)), progressDue_(new QTimer(this)),
      tableDue_(new QTimer(this)), pool_(new QThreadPool(this)) {
  setObjectName(QStringLiteral("Logica"));
  setWindowTitle(QStringLiteral("Lógica[*]"));
  setAccessibleName(QStringLiteral("Lógica"));
  // Closing the main window ends the program even while this one is open.
  setAttribute(Qt::WA_QuitOnClose, false);
  pool_->setMaxThreadCount(2); // a check may run beside an equations run

  editor_->setObjectName(QStringLiteral("Editor"));
  editor_->setAccessibleName(QStringLiteral("Descrição"));
  editor_->setPlaceholderText(QStringLiteral("; por exemplo:\n"
                                             "ADDRESS A0 A1 A2\n"
                                             "DATA nCS0 nCS1 D2 D3 D4 D5 D6 D7\n"
                                             "/nCS0 = /A2 * /A1\n"
                                             "/nCS1 = A2 * A1"));
  faults_->setObjectName(QStringLiteral("Falhas"));
  faults_->setAccessibleName(QStringLiteral("Falhas"));
  filter_->setObjectName(QStringLiteral("MostrarOnde"));
  filter_->setAccessibleName(QStringLiteral("Mostrar onde"));
  filter_->setPlaceholderText(QStringLiteral("/nCS0 * A8"));
  filter_->setClearButtonEnabled(true);
  count_->setObjectName(QStringLiteral("Contagem"));
  count_->setAccessibleName(QStringLiteral("Linhas mostradas"));
  table_->setObjectName(QStringLiteral("TabelaVerdade"));
  table_->setAccessibleName(QStringLiteral("Tabela verdade"));
  table_->setFont(editor_->font());
  status_->setObjectName(QStringLiteral("Estado"));
  status_->setAccessibleName(QStringLiteral("Estado"));
  progress_->setObjectName(QStringLiteral("Progresso"));
  progress_->setAccessibleName(QStringLiteral("Progresso das equações"));
  progress_->setTextVisible(false);
  progress_->hide();
  apply_->setObjectName(QStringLiteral("Aplicar"));
  apply_->setAccessibleName(apply_->text());
  equations_->setObjectName(QStringLiteral("Equacoes"));
  equations_->setAccessibleName(equations_->text());
  faults_->setMaximumHeight(faults_->fontMetrics().height() * 6);

  // Buttons and keys run the same actions; the keys work anywhere in this window.
  auto* buttons = new QHBoxLayout;
  const auto add = [&](const QString& text, const char* name, const QList<QKeySequence>& keys,
                       void (TLogicWindow::*handler)(), QPushButton* button = nullptr) {
    auto* action = new QAction(text, this);
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this,
            [this, handler] { Guard([&] { (this->*handler)(); }); });
    addAction(action);
    if (name == nullptr) return;
    if (button == nullptr) {
      button = new QPushButton(text, this);
      button->setObjectName(QString::fromLatin1(name));
      button->setAccessibleName(text);
    }
    button->setToolTip(keys.first().toString(QKeySequence::NativeText));
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    buttons->addWidget(button);
  };
  add(QStringLiteral("Abrir..."), "Abrir", {QKeySequence(Qt::CTRL | Qt::Key_O)},
      &TLogicWindow::OpenFile);
  add(QStringLiteral("Salvar"), "Salvar", {QKeySequence(Qt::CTRL | Qt::Key_S)},
      &TLogicWindow::Save);
  add(QStringLiteral("Salvar como..."), "SalvarComo",
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &TLogicWindow::SaveAs);
  buttons->addSpacing(16);
  add(apply_->text(), "Aplicar",
      {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)},
      &TLogicWindow::Apply, apply_);
  add(equations_->text(), "Equacoes", {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
      &TLogicWindow::Equations, equations_);
  add(QString(), nullptr, {QKeySequence(Qt::Key_Escape)}, &TLogicWindow::Escape);
  buttons->addStretch();

  auto* left = new QWidget(this);
  auto* leftLayout = new QVBoxLayout(left);
  leftLayout->setContentsMargins(0, 0, 0, 0);
  leftLayout->addWidget(editor_, 1);
  auto* faultsLabel = new QLabel(QStringLiteral("Falhas:"), left);
  faultsLabel->setBuddy(faults_);
  leftLayout->addWidget(faultsLabel);
  leftLayout->addWidget(faults_);
  auto* right = new QWidget(this);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  auto* filterRow = new QHBoxLayout;
  auto* filterLabel = new QLabel(QStringLiteral("Mostrar onde:"), right);
  filterLabel->setBuddy(filter_);
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(filter_, 1);
  filterRow->addWidget(count_);
  rightLayout->addLayout(filterRow);
  rightLayout->addWidget(table_, 1);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(left);
  split->addWidget(right);
  split->setStretchFactor(0, 1);
  split->setStretchFactor(1, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(status_, 1);
  bottom->addWidget(progress_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(split, 1);
  layout->addLayout(bottom);

  checkDue_->setSingleShot(true);
  checkDue_->setInterval(kCheckDelay);
  connect(checkDue_, &QTimer::timeout, this, [this] { Guard([this] { StartCheck(); }); });
  filterDue_->setSingleShot(true);
  filterDue_->setInterval(kFilterDelay);
  connect(filterDue_, &QTimer::timeout, this, [this] { Guard([this] { FilterNow(); }); });
  progressDue_->setSingleShot(true);
  progressDue_->setInterval(kProgressDelay);
  connect(progressDue_, &QTimer::timeout, this, [this] {
    progress_->show();
    status_->setText(QStringLiteral("Escrevendo as equações... Esc para parar."));
  });
  // After the list has been drawn: a change of many items shows there first.
  tableDue_->setSingleShot(true);
  tableDue_->setInterval(0);
  connect(tableDue_, &QTimer::timeout, this, [this] { Guard([this] { EnsureTable(); }); });

  connect(editor_, &QPlainTextEdit::textChanged, this,
          [this] { Guard([this] { TextChanged(); }); });
  connect(editor_->document(), &QTextDocument::modificationChanged, this,
          &QWidget::setWindowModified);
  connect(filter_, &QLineEdit::textChanged, filterDue_, qOverload<>(&QTimer::start));
  connect(filter_, &QLineEdit::returnPressed, this, [this] { Guard([this] { FilterNow(); }); });
  connect(faults_, &QListWidget::itemActivated, this,
          [this](QListWidgetItem* item) { Guard([&] { GoToFault(faults_->row(item)); }); });
  connect(faults_, &QListWidget::itemClicked, this,
          [this](QListWidgetItem* item) { Guard([&] { GoToFault(faults_->row(item)); }); });
  connect(&workbench, &TListWorkbench::itemsChanged, this,
          [this] { Guard([this] { ListChanged(); }); });
  connect(&chip, &TChipChoice::changed, this, [this] {
    Guard([this] {
      TextChanged(); // the chip is part of what the text is read under
      ListChanged();
    });
  });

  setFocusProxy(editor_);
  resize(1000, 640);
  ShowCount();
}

TLogicWindow::~TLogicWindow() {
  if (cancel_) cancel_->store(true);
  pool_->waitForDone(); // what the workers post to this window is dropped with it
}

template <class Action> void TLogicWindow::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

void TLogicWindow::Open() {
  if (!isVisible()) {
    show();
    editor_->setFocus();
  }
  raise();
  activateWindow();
}

void TLogicWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Guard([this] { EnsureTable(); });
}

void TLogicWindow::closeEvent(QCloseEvent* event) {
  if (running_ && cancel_) cancel_->store(true);
  QWidget::closeEvent(event);
}

void TLogicWindow::Escape() {
  if (running_) {
    cancel_->store(true);
    status_->setText(QStringLiteral("Parando..."));
    return;
  }
  close();
}

std::optional<logic::TChipShape> TLogicWindow::Shape() const {
  return ChipShape(chip_.Device(), chip_.Blank());
}

// ---- the check, as one types ----------------------------------------------

void TLogicWindow::TextChanged() {
  ++requested_;
  checkDue_->start();
}

void TLogicWindow::CheckNow() { StartCheck(); }

void TLogicWindow::StartCheck() {
  checkDue_->stop();
  const int generation = requested_;
  const QString text = editor_->toPlainText();
  if (Blank(text)) { // nothing written yet: nothing wrong, no names
    checked_ = generation;
    ShowFaults({}, 0);
    return;
  }
  pool_->start([this, generation, text = text.toStdString(), shape = Shape()] {
    auto check = std::make_shared<TLogicCheck>();
    try {
      *check = CheckLogic(text, shape);
    } catch (const std::exception& error) {
      *check = {};
      check->faults.push_back({0, 0, error.what()});
      check->faultCount = 1;
    }
    QMetaObject::invokeMethod(
        this,
        [this, generation, check] {
          Guard([&] {
            // A newer text or chip has its own check coming.
            if (generation != requested_) return;
            checked_ = generation;
            ShowFaults(check->faults, check->faultCount);
            if (check->logic)
              TakeNames(check->logic->names, check->activeLow, check->logic->shape.dataBits);
          });
        },
        Qt::QueuedConnection);
  });
}

void TLogicWindow::ShowFaults(const std::vector<logic::TFault>& faults, std::size_t count) {
  const auto same = [](const logic::TFault& a, const logic::TFault& b) {
    return a.line == b.line && a.column == b.column && a.message == b.message;
  };
  if (!std::equal(faults.begin(), faults.end(), shownFaults_.begin(), shownFaults_.end(), same)) {
    shownFaults_ = faults;
    faults_->clear();
    std::vector<int> lines;
    for (const logic::TFault& fault : faults) {
      auto* item = new QListWidgetItem(FaultText(fault), faults_);
      item->setForeground(kFaultText);
      if (fault.line > 0) lines.push_back(static_cast<int>(fault.line));
    }
    editor_->MarkLines(lines);
  }
  if (!running_) {
    status_->setText(count == 0   ? QString()
                     : count == 1 ? QStringLiteral("1 falha.")
                                  : QStringLiteral("%1 falhas.").arg(count));
  }
}

void TLogicWindow::GoToFault(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= shownFaults_.size()) return;
  const logic::TFault& fault = shownFaults_[static_cast<std::size_t>(row)];
  if (fault.line == 0) return;
  editor_->GoTo(static_cast<int>(fault.line),
                static_cast<int>(std::max<std::size_t>(1, fault.column)));
}

void TLogicWindow::TakeNames(const logic::TNames& names, const std::vector<bool>& activeLow,
                             int dataBits) {
  names_ = names;
  activeLow_ = activeLow;
  haveNames_ = true;
  tableStale_ = true;
  if (isVisible()) tableDue_->start();
  const QStringList shown = ShownDataNames(names, activeLow, dataBits);
  if (shown != dataNames_) {
    dataNames_ = shown;
    emit dataNamesChanged(dataNames_);
  }
}

// ---- the truth table ------------------------------------------------------

void TLogicWindow::ListChanged() {
  tableStale_ = true;
  if (isVisible()) tableDue_->start();
}

TTruthTable* TLogicWindow::Table() {
  EnsureTable();
  return table_;
}

void TLogicWindow::EnsureTable() {
  tableDue_->stop();
  if (!tableStale_) return;
  tableStale_ = false;
  TBitsImage image;
  image.Rebuild(*list_, chip_);
  TTruthData data;
  const auto size = static_cast<std::size_t>(image.Size());
  data.bytes.resize(size);
  for (std::size_t address = 0; address < size; ++address) {
    data.bytes[address] = image.Byte(static_cast<std::int64_t>(address));
    if (!image.Known(static_cast<std::int64_t>(address))) {
      if (data.unknown.empty()) data.unknown.resize(size);
      data.unknown[address] = true;
    }
  }
  const std::optional<logic::TChipShape> shape = Shape();
  data.addressLines = shape ? shape->addressLines : size <= 1 ? 0 : std::bit_width(size - 1);
  data.dataBits = image.FourBit() ? 4 : 8;
  // The description's names where they fit this image, else A0… and D0….
  logic::TNames names;
  bool own = haveNames_ && CompleteNames(names_, data.addressLines, data.dataBits, names).empty();
  if (!own) names = logic::DefaultNames(data.addressLines, data.dataBits);
  for (const std::string& name : names.address) data.addressNames << QString::fromStdString(name);
  data.activeLow.assign(static_cast<std::size_t>(data.dataBits), false);
  if (own) {
    for (std::size_t bit = 0; bit < activeLow_.size() && bit < data.activeLow.size(); ++bit)
      data.activeLow[bit] = activeLow_[bit];
  }
  data.dataNames = ShownDataNames(names, data.activeLow, data.dataBits);
  tableNames_ = std::move(names);
  table_->SetFilter(std::nullopt); // filtered once, below, under the new names
  table_->SetData(std::move(data));
  UpdateFilter();
}

void TLogicWindow::FilterNow() {
  filterDue_->stop();
  EnsureTable();
  UpdateFilter();
}

void TLogicWindow::UpdateFilter() {
  const QString expression = filter_->text().trimmed();
  filterFault_.clear();
  if (expression.isEmpty()) {
    table_->SetFilter(std::nullopt);
  } else {
    logic::TFilterResult compiled = logic::CompileFilter(expression.toStdString(), tableNames_);
    if (compiled.ok) {
      table_->SetFilter(std::move(compiled.filter));
    } else {
      logic::TFault fault = compiled.fault;
      fault.line = 0; // one line: its column is enough
      filterFault_ = fault.column > 0 ? QStringLiteral("coluna %1: %2")
                                            .arg(fault.column)
                                            .arg(QString::fromStdString(fault.message))
                                      : QString::fromStdString(fault.message);
      table_->SetFilter(std::nullopt);
    }
  }
  ShowCount();
}

void TLogicWindow::ShowCount() {
  const std::int64_t shown = table_->RowCount();
  const auto total = static_cast<std::int64_t>(table_->Data().bytes.size());
  QPalette palette = count_->palette();
  palette.setColor(QPalette::WindowText, filterFault_.isEmpty()
                                             ? this->palette().color(QPalette::WindowText)
                                             : kFaultText);
  count_->setPalette(palette);
  if (!filterFault_.isEmpty()) {
    count_->setText(filterFault_);
  } else if (!filter_->text().trimmed().isEmpty()) {
    count_->setText(QStringLiteral("%1 de %2 linhas").arg(shown).arg(total));
  } else {
    count_->setText(total == 1 ? QStringLiteral("1 linha")
                               : QStringLiteral("%1 linhas").arg(total));
  }
}

// ---- Apply and Equations --------------------------------------------------

void TLogicWindow::Apply() {
  if (running_ || !workbench_) return;
  checkDue_->stop();
  const TLogicCheck check = CheckLogic(editor_->toPlainText().toStdString(), Shape());
  checked_ = requested_;
  ShowFaults(check.faults, check.faultCount);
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
  const TTargetDevice target = target_();
  const std::size_t perItem = lines::ItemBytes(target);
  if (built.image.empty() || built.image.size() % perItem != 0) {
    dialogs_.ShowMessage(QStringLiteral("A imagem tem %1 bytes, que não formam itens inteiros de "
                                        "%2 bytes (destino de %3 bits).\rA lista não foi alterada.")
                             .arg(built.image.size())
                             .arg(perItem)
                             .arg(target == TTargetDevice::td8Bits ? 8 : 4));
    return;
  }
  QStringList items = ImageItems(
      std::string_view(reinterpret_cast<const char*>(built.image.data()), built.image.size()),
      target);
  workbench_->Push(new TReplaceList(list_, std::move(items), kApplyName));
  TakeNames(check.logic->names, check.activeLow, check.logic->shape.dataBits);
  status_->setText(QStringLiteral("A lista tem agora a imagem da descrição (%1 bytes).")
                       .arg(built.image.size()));
}

void TLogicWindow::Equations() {
  if (running_ || !workbench_) return;
  if (list_->count() == 0) {
    dialogs_.ShowMessage(
        QStringLiteral("A lista está vazia: não há imagem para escrever em equações."));
    return;
  }
  // What Generate would refuse is refused here with its message.
  const QString refusal = ChipRefusal(ListImageSize(*list_), chip_);
  if (!refusal.isEmpty()) {
    dialogs_.ShowMessage(refusal);
    return;
  }
  TBinImage image = ChipImage(*list_, chip_); // throws at an item that is not hex, as Generate
  logic::TChipShape shape;
  const std::string fault = logic::ShapeOfImage(image.size(), Shape(), shape);
  if (!fault.empty()) {
    dialogs_.ShowMessage(QStringLiteral("Não há equações para esta imagem: %1\rO texto não mudou.")
                             .arg(QString::fromStdString(fault)));
    return;
  }
  // The names the text declares, so the equations read with the board's signals.
  logic::TNames names;
  QString note;
  const std::string written = editor_->toPlainText().toStdString();
  const logic::TStyle style = StyleOf(written);
  const std::string unfit =
      logic::CompleteNames(DeclaredNames(written), shape.addressLines, shape.dataBits, names);
  if (!unfit.empty()) {
    names = logic::DefaultNames(shape.addressLines, shape.dataBits);
    note = QStringLiteral(" Os nomes do texto não servem (%1): A0… e D0… em seu lugar.")
               .arg(QString::fromStdString(unfit));
  }

  cancel_ = std::make_shared<std::atomic<bool>>(false);
  const int run = ++run_;
  SetRunning(true);
  pool_->start([this, image = std::move(image), shape, names, style, cancel = cancel_, run, note] {
    std::string text;
    bool cancelled = false;
    QString failure;
    try {
      logic::TMinimiseOptions options;
      options.cancel = cancel.get();
      options.progress = [this, run](int done, int total) {
        QMetaObject::invokeMethod(
            this,
            [this, run, done, total] {
              if (run != run_) return;
              progress_->setRange(0, total);
              progress_->setValue(done);
            },
            Qt::QueuedConnection);
      };
      const logic::TMinimised minimised = logic::MinimiseImage(image, shape, options);
      cancelled = minimised.cancelled;
      if (!cancelled) text = logic::WriteEquations(minimised, names, style);
    } catch (const std::exception& error) {
      failure = QString::fromLocal8Bit(error.what());
    }
    QMetaObject::invokeMethod(
        this,
        [this, text = std::move(text), cancelled, run, note, failure] {
          Guard([&] {
            if (run != run_) return;
            SetRunning(false);
            if (!failure.isEmpty()) {
              status_->clear();
              dialogs_.ShowMessage(
                  QStringLiteral("As equações não foram escritas: %1\rO texto não mudou.")
                      .arg(failure));
            } else if (cancelled) {
              status_->setText(QStringLiteral("Equações interrompidas; o texto não mudou."));
            } else {
              ReplaceText(QString::fromStdString(text));
              status_->setText(QStringLiteral("Equações da lista escritas (Ctrl+Z as desfaz).") +
                               note);
            }
          });
        },
        Qt::QueuedConnection);
  });
}

void TLogicWindow::SetRunning(bool running) {
  running_ = running;
  editor_->setReadOnly(running);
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

// Through the editor's own undo: Ctrl+Z there brings the text before back.
void TLogicWindow::ReplaceText(const QString& text) {
  QTextCursor cursor(editor_->document());
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(text);
  cursor.endEditBlock();
  editor_->moveCursor(QTextCursor::Start);
}

// ---- files ----------------------------------------------------------------

void TLogicWindow::OpenFile() {
  if (const std::optional<QString> path = dialogs_.ExecuteOpenLogic()) OpenPath(*path);
}

bool TLogicWindow::OpenPath(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs_.ShowMessage(QStringLiteral("Não foi possível abrir o arquivo %1.").arg(Shown(path)));
    return false;
  }
  const QByteArray bytes = file.read(kMaxTextBytes + 1);
  if (bytes.size() > kMaxTextBytes) {
    dialogs_.ShowMessage(
        QStringLiteral("%1 tem mais de 4 MiB; não é uma descrição.").arg(Shown(path)));
    return false;
  }
  if (file.error() != QFileDevice::NoError) {
    dialogs_.ShowMessage(QStringLiteral("Não foi possível ler o arquivo %1.").arg(Shown(path)));
    return false;
  }
  QString text = QString::fromUtf8(bytes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  ReplaceText(text);
  SetPath(path);
  editor_->document()->setModified(false);
  CheckNow();
  return true;
}

void TLogicWindow::Save() {
  if (path_.isEmpty()) {
    SaveAs();
  } else if (WriteFile(path_)) {
    editor_->document()->setModified(false);
  }
}

void TLogicWindow::SaveAs() {
  const std::optional<QString> path =
      dialogs_.ExecuteSaveLogic(path_.isEmpty() ? QStringLiteral("logica.pld") : path_);
  if (!path || !WriteFile(*path)) return;
  SetPath(*path);
  editor_->document()->setModified(false);
}

// A new file written whole, then put in the old one's place: a failure on
// the way leaves the old file as it was.
bool TLogicWindow::WriteFile(const QString& path) {
  const QByteArray bytes = editor_->toPlainText().toUtf8();
  QSaveFile file(path);
  // Unbuffered: Qt 6.4's commit() misses an error met while flushing its
  // buffer and would put a cut-off file in the old one's place.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
      file.write(bytes) != bytes.size() || !file.commit()) {
    file.cancelWriting();
    dialogs_.ShowMessage(QStringLiteral("Não foi possível salvar o arquivo %1 (%2).\r"
                                        "Nenhum arquivo foi alterado.")
                             .arg(Shown(path), file.errorString()));
    return false;
  }
  status_->setText(QStringLiteral("Salvo em %1").arg(Shown(path)));
  return true;
}

void TLogicWindow::SetPath(const QString& path) {
  path_ = path;
  setWindowTitle(QStringLiteral("Lógica - %1[*]").arg(QFileInfo(path).fileName()));
}
