#include "ui/logic/gal/galpanel.h"

#include "core/binfile.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/gal/fusegrid.h"
#include "ui/logic/gal/galfit.h"
#include "ui/logic/viewpages.h"

#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>

using namespace prombin;

namespace {

const QString kDefaultPart = QStringLiteral("GAL16V8");

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Latin(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The chooser's name of a part typed in any form the fuse-map library takes.
QString PartNamed(const QString& typed) {
  const fusemap::TDevice* device = fusemap::FindDevice(typed.trimmed().toStdString());
  if (device == nullptr || device->family == fusemap::TFamily::fmPal) return {};
  const QStringList offered = GalPartNames();
  const QString upper = typed.trimmed().toUpper();
  return offered.contains(upper) ? upper : Latin(device->name);
}

} // namespace

TGalPanel::TGalPanel(TListWorkbench& workbench, TDialogs& dialogs, TTextSource text,
                     std::function<QString()> proposedName, QWidget* parent)
    : QWidget(parent), workbench_(&workbench), dialogs_(dialogs), text_(std::move(text)),
      proposedName_(std::move(proposedName)),
      partLabel_(new QLabel(QStringLiteral("&Peça:"), this)), part_(new QComboBox(this)),
      summary_(new QLabel(this)),
      export_(new QPushButton(QStringLiteral("Exportar .jed..."), this)),
      report_(new QTableWidget(0, 6, this)), notes_(new QLabel(this)), message_(new QLabel(this)),
      grid_(new TFuseGrid(this)),
      legend_(new QLabel(QStringLiteral("Escuro: fusível 1 (aberto); claro: 0 (ligado: o sinal "
                                        "da coluna entra no termo). Linha esmaecida: termo "
                                        "desligado ou que nunca vale. OE: o termo que habilita "
                                        "a saída."),
                         this)),
      pages_(new TViewPages(grid_, message_, this)),
      pool_(new QThreadPool(this)), chosen_(kDefaultPart) {
  setObjectName(QStringLiteral("Gal"));
  setAccessibleName(QStringLiteral("GAL"));
  pool_->setMaxThreadCount(1); // one fit at a time; a newer one cancels it
  CreateChooser();
  summary_->setObjectName(QStringLiteral("ResumoGal"));
  summary_->setAccessibleName(QStringLiteral("Resumo do GAL"));
  summary_->setWordWrap(true);
  export_->setObjectName(QStringLiteral("ExportarJed"));
  export_->setAccessibleName(QStringLiteral("Exportar .jed"));
  export_->setToolTip(
      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J).toString(QKeySequence::NativeText));
  connect(export_, &QPushButton::clicked, this, [this] { Guard([this] { Export(); }); });

  report_->setObjectName(QStringLiteral("RelatorioGal"));
  report_->setAccessibleName(QStringLiteral("Pinos de saída do GAL"));
  report_->setHorizontalHeaderLabels({QStringLiteral("Pino"), QStringLiteral("Nome"),
                                      QStringLiteral("Termos"), QStringLiteral("Polaridade"),
                                      QStringLiteral("Modo"), QStringLiteral("Falha")});
  report_->verticalHeader()->hide();
  report_->horizontalHeader()->setStretchLastSection(true);
  report_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  report_->setSelectionBehavior(QAbstractItemView::SelectRows);
  report_->setSelectionMode(QAbstractItemView::SingleSelection);
  report_->setWordWrap(false);
  report_->verticalHeader()->setDefaultSectionSize(report_->fontMetrics().height() + 6);
  FitReportHeight();

  notes_->setObjectName(QStringLiteral("NotasGal"));
  notes_->setAccessibleName(QStringLiteral("Notas do GAL"));
  notes_->setWordWrap(true);
  notes_->setTextFormat(Qt::PlainText);
  notes_->hide();
  message_->setObjectName(QStringLiteral("MensagemGal"));
  message_->setAccessibleName(QStringLiteral("Mensagem do GAL"));
  message_->setAlignment(Qt::AlignCenter);
  message_->setWordWrap(true);
  grid_->setObjectName(QStringLiteral("MapaGal"));
  grid_->setAccessibleName(QStringLiteral("Mapa de fusíveis"));
  grid_->setFont(parent ? parent->font() : font());
  legend_->setObjectName(QStringLiteral("LegendaGal"));
  legend_->setAccessibleName(QStringLiteral("Legenda do mapa de fusíveis"));
  legend_->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->addWidget(partLabel_);
  top->addWidget(part_);
  top->addWidget(summary_, 1);
  top->addWidget(export_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(top);
  layout->addWidget(report_);
  layout->addWidget(notes_);
  layout->addWidget(pages_, 1);
  layout->addWidget(legend_);
  setFocusProxy(pages_);
}

TGalPanel::~TGalPanel() {
  if (cancel_) cancel_->store(true);
  pool_->waitForDone(); // what the worker posts to this panel is dropped with it
}

template <class Action> void TGalPanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

// As the chip row's: typing narrows the parts, Enter takes one.
void TGalPanel::CreateChooser() {
  part_->setObjectName(QStringLiteral("PecaGal"));
  part_->setAccessibleName(QStringLiteral("Peça GAL"));
  part_->setToolTip(QStringLiteral("O GAL a gravar: digite parte do nome para filtrar, Enter "
                                   "escolhe. Os nomes de outros fabricantes servem."));
  part_->setEditable(true);
  part_->setInsertPolicy(QComboBox::NoInsert);
  part_->addItems(GalPartNames());
  part_->setCurrentText(chosen_);
  part_->setMinimumContentsLength(10);
  partLabel_->setBuddy(part_);
  auto* completer = new QCompleter(GalPartNames(), this);
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  part_->setCompleter(completer);
  connect(part_->lineEdit(), &QLineEdit::returnPressed, this, [this] { Guard([this] { TakeTyped(); }); });
  connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
          [this](const QString& name) { Guard([&] { ChoosePart(name); }); });
  connect(part_, &QComboBox::activated, this,
          [this](int row) { Guard([&] { ChoosePart(part_->itemText(row)); }); });
  // Left without Enter, the chooser shows the part still chosen.
  connect(part_->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    Guard([this] {
      const QSignalBlocker quiet(part_);
      part_->setCurrentText(chosen_);
    });
  });
}

void TGalPanel::TakeTyped() {
  const QString typed = part_->lineEdit()->text().trimmed();
  if (typed.isEmpty() || ChoosePart(typed)) return;
  // The first part the text narrows the list to, as the chip row takes it.
  for (const QString& name : GalPartNames()) {
    if (name.contains(typed, Qt::CaseInsensitive)) {
      ChoosePart(name);
      return;
    }
  }
  {
    const QSignalBlocker quiet(part_);
    part_->setCurrentText(chosen_);
  }
  dialogs_.ShowMessage(QStringLiteral("GAL desconhecido: %1.\rO prombin grava: %2.")
                           .arg(typed, GalPartNames().join(QStringLiteral(", "))));
}

bool TGalPanel::ChoosePart(const QString& name) {
  const QString part = PartNamed(name);
  if (part.isEmpty()) return false;
  {
    const QSignalBlocker quiet(part_);
    part_->setCurrentText(part);
  }
  if (part != chosen_) {
    chosen_ = part;
    Changed();
  }
  return true;
}

QString TGalPanel::Part() const { return chosen_; }

void TGalPanel::Changed() {
  ++requested_;
  if (isVisible()) Start();
}

void TGalPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Guard([this] { Start(); });
}

QString TGalPanel::Message() const {
  return pages_->ShowingMessage() ? message_->text() : QString();
}

QString TGalPanel::Summary() const { return summary_->text(); }

QString TGalPanel::Notes() const { return notes_->isHidden() ? QString() : notes_->text(); }

void TGalPanel::Start() {
  if (started_ == requested_ || shown_ == requested_ || !workbench_) return;
  const int generation = requested_;
  started_ = generation;
  if (cancel_) cancel_->store(true);
  cancel_ = std::make_shared<std::atomic<bool>>(false);
  summary_->setText(QStringLiteral("Encaixando no %1...").arg(chosen_));
  pool_->start([this, generation, text = text_().toStdString(), part = chosen_.toStdString(),
                cancel = cancel_] {
    auto reading = std::make_shared<TGalReading>();
    try {
      *reading = FitText(text, part, cancel.get());
    } catch (const std::exception& error) {
      *reading = {};
      reading->fault = QStringLiteral("o GAL não foi encaixado: %1").arg(QString::fromLocal8Bit(error.what()));
    }
    if (cancel->load()) return;
    QMetaObject::invokeMethod(
        this, [this, reading, generation] { Guard([&] { Show(*reading, generation); }); },
        Qt::QueuedConnection);
  });
}

void TGalPanel::Show(const TGalReading& reading, int generation) {
  if (generation != requested_) return; // a newer one is on its way
  shown_ = generation;
  if (reading.read) {
    ShowFit(reading);
    return;
  }
  // The text has faults: the last fit stays, said so.
  const QString fault = reading.fault.isEmpty() ? QStringLiteral("texto vazio") : reading.fault;
  if (hasFit_) {
    summary_->setText(fitSummary_);
    ShowNotes({QStringLiteral("A descrição tem falhas (%1): o que se vê é o encaixe do último "
                              "texto lido sem falhas.").arg(fault)});
    return;
  }
  summary_->clear();
  report_->setRowCount(0);
  ShowNotes({});
  grid_->SetModel(nullptr);
  pages_->ShowMessage(
      QStringLiteral("Nenhuma descrição lida sem falhas (%1). Escreva as equações de um GAL, "
                     "ou abra uma fonte CUPL, GALasm ou PALASM ou um .jed.").arg(fault));
}

void TGalPanel::ShowFit(const TGalReading& reading) {
  hasFit_ = true;
  const fusemap::TFitResult& fit = reading.fit;
  report_->setRowCount(static_cast<int>(reading.rows.size()));
  int used = 0, available = 0;
  for (const fusemap::TFitRow& row : fit.outputs) {
    used += row.termsUsed;
    available += row.termsAvailable;
  }
  for (std::size_t r = 0; r < reading.rows.size(); ++r) {
    const TGalRow& row = reading.rows[r];
    const QStringList cells{row.pin > 0 ? QString::number(row.pin) : QStringLiteral("—"), row.name,
                            row.terms, row.polarity, row.mode, row.fault};
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (!row.fault.isEmpty()) item->setForeground(QColor(180, 0, 0));
      if (c == 5) item->setToolTip(row.fault);
      report_->setItem(static_cast<int>(r), c, item);
    }
  }
  report_->resizeColumnsToContents();
  FitReportHeight();
  const QString part = fit.device != nullptr ? Latin(fit.device->name) : chosen_;
  QStringList lines = reading.otherFaults;
  for (const std::string& note : fit.notes) lines << Text(note);
  if (!reading.sourceDevice.isEmpty())
    lines << QStringLiteral("A fonte é para o %1; o encaixe é no %2 (Alt+P escolhe a peça).")
                 .arg(reading.sourceDevice, chosen_);
  ShowNotes(lines);
  if (!fit.fits || !reading.grid) {
    summary_->setText(QStringLiteral("Não cabe no %1.").arg(part));
    fitSummary_ = summary_->text();
    grid_->SetModel(nullptr);
    pages_->ShowMessage(QStringLiteral("Sem mapa de fusíveis: a descrição não cabe no %1.").arg(part));
    return;
  }
  // A 22V10 has one mode: each output its own.
  const QString mode = fit.mode == fusemap::TMode::mdV10
                           ? QString()
                           : QStringLiteral(", modo ") + Latin(fusemap::ModeName(fit.mode));
  summary_->setText(QStringLiteral("%1%2: %3 %4, %5 de %6 termos")
                        .arg(part, mode)
                        .arg(fit.outputs.size())
                        .arg(fit.outputs.size() == 1 ? QStringLiteral("saída") : QStringLiteral("saídas"))
                        .arg(used)
                        .arg(available));
  fitSummary_ = summary_->text();
  grid_->SetModel(reading.grid);
  pages_->ShowView();
}

// Every row in view (a GAL has up to 10 outputs); the grid takes the rest.
void TGalPanel::FitReportHeight() {
  const int rows = std::clamp(report_->rowCount(), 1, 10);
  report_->setFixedHeight(report_->horizontalHeader()->sizeHint().height() +
                          rows * report_->verticalHeader()->defaultSectionSize() +
                          2 * report_->frameWidth());
}

void TGalPanel::ShowNotes(const QStringList& lines) {
  notes_->setText(lines.join(QLatin1Char('\n')));
  notes_->setVisible(!lines.isEmpty());
}

void TGalPanel::Export() {
  // The text as it is now, fitted as prombin-cli jed fits it: never a fit of an older text.
  const TGalReading reading = FitText(text_().toStdString(), chosen_.toStdString(), nullptr);
  if (!reading.read) {
    dialogs_.ShowMessage(QStringLiteral("A descrição tem falhas; nenhum arquivo foi gravado.\r%1")
                             .arg(reading.fault.isEmpty() ? QStringLiteral("texto vazio") : reading.fault));
    return;
  }
  if (!reading.fit.fits) {
    QString text = QStringLiteral("A descrição não cabe no %1; nenhum arquivo foi gravado.").arg(chosen_);
    for (const std::string& fault : reading.fit.faults) text += QLatin1Char('\r') + Text(fault);
    dialogs_.ShowMessage(text);
    return;
  }
  const std::optional<QString> path = dialogs_.ExecuteSaveJedec(proposedName_());
  if (!path) return;
  const TBinImage bytes(reading.jedec.begin(), reading.jedec.end());
  // Generate's writer and messages: a new file or none.
  switch (SaveBinImage(path->toStdString(), bytes)) {
  case TSaveOutcome::soExists:
    dialogs_.ShowMessage(QStringLiteral("Este arquivo já existe.\rEscolha outro nome."));
    break;
  case TSaveOutcome::soSaved:
    dialogs_.ShowMessage(QStringLiteral("Arquivo salvo em:\r") + QDir::toNativeSeparators(*path));
    break;
  case TSaveOutcome::soNotSaved:
    dialogs_.ShowMessage(QStringLiteral("Parece ter ocorrido um erro ao salvar o arquivo...\r"
                                        "Verifique as permissões de escrita do diretório."));
    break;
  }
}
