/*
 * Turns edits of the description into shown faults, notes and a chip offer, by numbered readings.
 * An edit or a new path raises requested_ and restarts a timer; StartCheck then copies the text,
 * chip shape and path on the window's thread and hands them to the pool. The result is posted back
 * to the window's thread, where it is shown and told through checked() if its number is still
 * requested_. CheckAtOnce takes the same reading without the pool and returns it to its caller
 * instead of emitting checked().
 */
#include "ui/logic/description/descriptionpanel.h"

#include "ui/list/listworkbench.h"
#include "ui/logic/faultlist.h"
#include "ui/logic/logiceditor.h"

#include "catalogue/catalogue.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

using namespace prombin;

namespace {

constexpr int kCheckDelay = 250; // ms of no typing before the text is read

// Empty text counts as blank too, since all_of holds over no characters.
bool Blank(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

} // namespace

TDescriptionPanel::TDescriptionPanel(TListWorkbench& workbench, QThreadPool& pool,
                                     TShapeSource shape, QWidget* parent)
    : QWidget(parent), workbench_(&workbench), pool_(pool), shape_(std::move(shape)),
      editor_(new TLogicEditor(this)), checkDue_(new QTimer(this)) {
  editor_->setObjectName(QStringLiteral("Editor"));
  editor_->setAccessibleName(QStringLiteral("Descrição"));
  editor_->setPlaceholderText(QStringLiteral("; por exemplo:\n"
                                             "ADDRESS A0 A1 A2\n"
                                             "DATA nCS0 nCS1 D2 D3 D4 D5 D6 D7\n"
                                             "/nCS0 = /A2 * /A1\n"
                                             "/nCS1 = A2 * A1"));
  // Created between the editor and the fault list because Qt's default Tab order follows creation.
  QWidget* offer = CreateChipOffer();
  auto* faultsLabel = new QLabel(QStringLiteral("Falhas:"), this);
  faults_ = new TFaultList(*editor_, TFaultList::TKind::fkFaults, this);
  faults_->setObjectName(QStringLiteral("Falhas"));
  faults_->setAccessibleName(QStringLiteral("Falhas"));
  faults_->setMaximumHeight(faults_->fontMetrics().height() * 6);
  faultsLabel->setBuddy(faults_);
  // Notes only when a reading has some: a description without them looks as it always did.
  notesLabel_ = new QLabel(QStringLiteral("Notas:"), this);
  notes_ = new TFaultList(*editor_, TFaultList::TKind::fkNotes, this);
  notes_->setObjectName(QStringLiteral("Notas"));
  notes_->setAccessibleName(QStringLiteral("Notas"));
  notes_->setMaximumHeight(notes_->fontMetrics().height() * 4);
  notesLabel_->setBuddy(notes_);
  notesLabel_->hide();
  notes_->hide();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(editor_, 1);
  layout->addWidget(offer);
  layout->addWidget(faultsLabel);
  layout->addWidget(faults_);
  layout->addWidget(notesLabel_);
  layout->addWidget(notes_);

  // Starting a running timer begins its wait anew: keys at 0, 100 and 200 ms give one reading, at
  // about 450 ms.
  checkDue_->setSingleShot(true);
  checkDue_->setInterval(kCheckDelay);
  connect(checkDue_, &QTimer::timeout, this, [this] { Guard([this] { StartCheck(); }); });
  connect(editor_, &QPlainTextEdit::textChanged, this, [this] { Guard([this] { Recheck(); }); });
  for (TFaultList* list : {faults_, notes_}) {
    // The list is captured by value because the lambda outlives the loop; the inner one may use
    // references, as Guard runs it at once.
    const auto goTo = [this, list](QListWidgetItem* item) {
      Guard([&] { list->GoTo(list->row(item)); });
    };
    connect(list, &QListWidget::itemActivated, this, goTo);
    connect(list, &QListWidget::itemClicked, this, goTo);
  }
  setFocusProxy(editor_);
}

// Hidden until a CHIP line names a part and the chip row has none; its button
// chooses that part there, one step of the list's undo history.
QWidget* TDescriptionPanel::CreateChipOffer() {
  offer_ = new QWidget(this);
  offerText_ = new QLabel(offer_);
  offerText_->setObjectName(QStringLiteral("OfertaChip"));
  offerText_->setAccessibleName(QStringLiteral("Chip da descrição"));
  offerText_->setWordWrap(true);
  offerButton_ = new QPushButton(offer_);
  offerButton_->setObjectName(QStringLiteral("EscolherChip"));
  offerButton_->setAccessibleName(QStringLiteral("Escolher o chip"));
  auto* row = new QHBoxLayout(offer_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(offerText_, 1);
  row->addWidget(offerButton_);
  offer_->hide();
  connect(offerButton_, &QPushButton::clicked, this, [this] {
    Guard([this] {
      if (offered_ == nullptr) return;
      editor_->setFocus(); // the button goes once the part is chosen
      Q_EMIT chipWanted(offered_);
    });
  });
  return offer_;
}

// The QPointer turns null when the workbench is destroyed, and GuardWith then swallows what the
// action throws.
template <class Action> void TDescriptionPanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

void TDescriptionPanel::Recheck() {
  // Raised at once, not when the timer fires, so Checked() turns false and a reading still in the
  // pool is already out of date.
  ++requested_;
  checkDue_->start();
}

void TDescriptionPanel::CheckNow() { StartCheck(); }

void TDescriptionPanel::StartCheck() {
  // Through CheckNow the timer may still be running; left so, it would start a second reading of
  // the same text.
  checkDue_->stop();
  const int generation = requested_;
  const QString text = editor_->toPlainText();
  if (Blank(text)) { // nothing written yet: nothing wrong, no names
    checked_ = generation;
    Show(TLogicCheck{});
    Q_EMIT checked(TLogicCheck{});
    return;
  }
  // These captures are evaluated here, before the worker starts, so it works on copies and touches
  // no widget.
  pool_.start([this, generation, text = text.toStdString(), shape = shape_(),
               path = path_.toStdString()] {
    auto check = std::make_shared<TLogicCheck>();
    try {
      *check = CheckLogic(text, shape, path);
    } catch (const std::exception& error) {
      *check = {};
      // An exception may not leave the pool's thread, so its message becomes the reading's single
      // fault.
      check->faults.push_back({0, 0, error.what()});
      check->faultCount = 1;
    }
    // Queued to the panel's own thread; Qt drops the call if the panel is destroyed before
    // delivery.
    QMetaObject::invokeMethod(
        this,
        [this, generation, check] {
          Guard([&] {
            // A newer text or chip has its own reading coming.
            if (generation != requested_) return;
            // Set before the signal, so a slot that asks Checked() gets true. A reading numbered 3
            // that arrives when requested_ is 4 does not get this far.
            checked_ = generation;
            Show(*check);
            Q_EMIT checked(*check);
          });
        },
        Qt::QueuedConnection);
  });
}

// Blocks the calling thread while it reads. What CheckLogic throws goes to the caller, with
// checked_ and the lists unchanged.
TLogicCheck TDescriptionPanel::CheckAtOnce() {
  checkDue_->stop();
  TLogicCheck check = CheckLogic(editor_->toPlainText().toStdString(), shape_(), path_.toStdString());
  checked_ = requested_;
  Show(check);
  return check;
}

void TDescriptionPanel::SetPath(const QString& path) {
  if (path == path_) return;
  path_ = path;
  // The same text can read differently from another folder, so the earlier result no longer
  // counts.
  Recheck();
}

void TDescriptionPanel::Show(const TLogicCheck& check) {
  faults_->Show(check.faults);
  notes_->Show(check.notes);
  notesLabel_->setVisible(!check.notes.empty());
  notes_->setVisible(!check.notes.empty());
  OfferChip(check.chipToChoose);
}

void TDescriptionPanel::OfferChip(const catalogue::TDevice* device) {
  // Stored before the null test, so a withdrawn offer also clears what the button would send. The
  // device is not owned and must outlive the offer.
  offered_ = device;
  if (device == nullptr) {
    offer_->hide();
    return;
  }
  const QString part =
      QString::fromLatin1(device->part.data(), static_cast<qsizetype>(device->part.size()));
  offerText_->setText(
      QStringLiteral("A descrição é para o %1, e nenhum chip está escolhido.").arg(part));
  offerButton_->setText(QStringLiteral("&Escolher o %1").arg(part));
  offerButton_->setAccessibleName(QStringLiteral("Escolher o %1").arg(part));
  offerButton_->setToolTip(
      QStringLiteral("Alt+E: o %1 na linha do chip da janela principal (Ctrl+Z desfaz)").arg(part));
  offer_->show();
}
