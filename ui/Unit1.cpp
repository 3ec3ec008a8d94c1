#include "ui/Unit1.h"

#include "ui/bits/bitswindow.h"
#include "ui/chip/chipchoice.h"
#include "ui/chip/chipexport.h"
#include "ui/chip/chiprow.h"
#include "ui/dialogs.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/logicwindow.h"
#include "ui/pictures.h"
#include "ui/chip/readback.h"
#include "ui_Unit1.h"

#include "core/binfile.h"
#include "core/entry.h"
#include "prombin_version.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTimer>

#include <charconv>
#include <iterator>
#include <string>
#include <string_view>

using namespace prombin;

namespace {

const QColor kComplete(128, 255, 128);
const QColor kIncomplete(255, 128, 128);

const QString kIncompleteMessage =
    QStringLiteral("Dados incompletos.\rPreencha o campo até ficar verde antes de inserir...");
const QString kExistsMessage = QStringLiteral("Este arquivo já existe.\rEscolha outro nome.");
const QString kSavedMessage = QStringLiteral("Arquivo salvo em:\r");
const QString kNotSavedMessage =
    QStringLiteral("Parece ter ocorrido um erro ao salvar o arquivo...\r"
                   "Verifique as permissões de escrita do diretório.");

const QString kAboutMessage =
    QStringLiteral("prombin " PROMBIN_VERSION "\r"
                   "Prepara o conteúdo de memórias PROM de 4 ou 8 bits em arquivos .BIN.");

std::size_t MaxLength(const TEdit* field) { return static_cast<std::size_t>(field->maxLength()); }

bool Complete(const TEdit* field) {
  return IsComplete(field->text().toStdString(), MaxLength(field));
}

// The derived properties are written only when they differ: an identical
// setText still drops a selection the user made, and every write costs a tick.
void SetBase(QWidget* control, const QColor& colour) {
  if (control->palette().color(QPalette::Active, QPalette::Base) == colour) return;
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, colour);
  control->setPalette(palette);
}

// The tick runs from cold caches 200 times a second: the usual case, text
// already in place, is settled by one comparison without conversions.
void SetText(TEdit* field, std::string_view utf8) {
  if (QAnyStringView::equal(field->text(), QUtf8StringView(utf8))) return;
  // Compare with what the field would make of the text, or a cut or
  // upper-cased value would be written again on every tick.
  QString held = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  held.truncate(field->maxLength());
  if (field->upperCase()) held = std::move(held).toUpper();
  if (field->text() != held) field->setText(held);
}

void SetCaption(QLabel* label, std::string_view latin1) {
  if (label->text() == QLatin1StringView(latin1.data(), static_cast<qsizetype>(latin1.size())))
    return;
  label->setText(QString::fromLatin1(latin1.data(), static_cast<qsizetype>(latin1.size())));
  label->adjustSize(); // grows with the number, as the label sizes itself
}

} // namespace

TForm1::TForm1(TDialogs& dialogs, TErrorHandler onError, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), Timer1(new QTimer(this)),
      dialogs_(dialogs), onError_(std::move(onError)),
      chip_(new TChipChoice(this)) {
  ui->setupUi(this);
  setWindowIcon(ApplicationIcon());
  ui->SpeedButton1->setIcon(KeyPicture());
  // Where the face is missing, stay fixed-pitch rather than fall back to a proportional one.
  QFont face = font();
  face.setStyleHint(QFont::TypeWriter);
  setFont(face);

  BindClick(ui->BitBtn1, &TForm1::BitBtn1Click);
  BindClick(ui->SpeedButton1, &TForm1::SpeedButton1Click);
  BindClick(ui->btndel, &TForm1::btndelClick);
  BindClick(ui->btngerabin, &TForm1::btngerabinClick);
  BindClick(ui->Button1, &TForm1::Button1Click);
  CreateWorkbench();
  CreateChipFeatures();
  CreateWindowKeys();

  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(5);
  connect(Timer1, &QTimer::timeout, this, [this] { Guard(&TForm1::Timer1Timer); });
  Timer1->start();

  ui->ListBox1->setFocus();
  Guard(&TForm1::FormCreate);
}

void TForm1::CreateWorkbench() {
  workbench_ = std::make_unique<TListWorkbench>(
      this, ui->ListBox1, ui->LBSTATUS, dialogs_,
      [this] {
        return TValueRules{ui->RB4B->isChecked() ? TTargetDevice::td4Bits : TTargetDevice::td8Bits,
                           ui->RBDADO->isChecked() ? TConversionMode::cmReplicate
                                                   : TConversionMode::cmFillZero,
                           chip_->Device() != nullptr ? chip_->Blank() : std::nullopt};
      },
      onError_);
  workbench_->KeepRedoKey(ui->EDT4BITS);
  workbench_->PassFileDrops(ui->EDTBIN);
}

// The chip row, the export and the read-back comparison over the chosen chip.
void TForm1::CreateChipFeatures() {
  // The chip row lies under the status line, where the window grew by its height.
  chipRow_ = new TChipRow(this, 484, ui->LBSTATUS, *chip_, *workbench_, dialogs_,
                          {ui->RB4B, ui->RB8B});
  setTabOrder(ui->Button1, chipRow_->Chooser());
  setTabOrder(chipRow_->Chooser(), chipRow_->BlankBox());
  export_ = new TChipExport(*workbench_, *chip_, dialogs_, [this] {
    return QString::fromStdString(DefaultFileName(ui->RB4B->isChecked() ? TTargetDevice::td4Bits
                                                                        : TTargetDevice::td8Bits));
  });
  readBack_ = new TReadBack(*workbench_, *chip_, dialogs_);
  // Beside the chip row, what the status line has no room for, wrapped.
  auto* overflow = new QLabel(this);
  overflow->setObjectName(QStringLiteral("LBRELATO"));
  overflow->setAccessibleName(QStringLiteral("Resto da linha de estado"));
  overflow->setGeometry(360, 474, 272, 46);
  overflow->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  overflow->setWordWrap(true);
  overflow->setStyleSheet(ui->LBSTATUS->styleSheet());
  overflow->setTextInteractionFlags(Qt::TextSelectableByMouse);
  workbench_->SetStatusOverflow(overflow);
  // The status line tells the file Generate writes: padded to the chip.
  connect(chip_, &TChipChoice::changed, this, [this] {
    workbench_->Guard([this] { workbench_->SetPadding(chip_->Size(), chip_->Blank()); });
  });
}

// Ctrl+B and Ctrl+L: the Bits and Logic windows.
void TForm1::CreateWindowKeys() {
  const auto add = [this](QKeyCombination key, THandler handler) {
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, handler] { Guard(handler); });
  };
  add(Qt::CTRL | Qt::Key_B, &TForm1::OpenBits);
  add(Qt::CTRL | Qt::Key_L, &TForm1::OpenLogic);
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {}

void TForm1::Timer1Timer() {
  const std::string entry = ui->EDT4BITS->text().toStdString();
  SetBase(ui->EDT4BITS, IsComplete(entry, MaxLength(ui->EDT4BITS)) ? kComplete : kIncomplete);

  const TConversionMode mode =
      ui->RBDADO->isChecked() ? TConversionMode::cmReplicate : TConversionMode::cmFillZero;
  SetText(ui->EDTBIN, ExpandEntry(entry, mode));

  char caption[32] = "Itens: "; // and the count after it, with no heap allocation
  char* const digits = caption + std::char_traits<char>::length(caption);
  const char* end = std::to_chars(digits, std::end(caption), ui->ListBox1->count()).ptr;
  SetCaption(ui->LBITENS, std::string_view(caption, static_cast<std::size_t>(end - caption)));

  SetEnabled(ui->btndel, ui->ListBox1->selectionModel()->hasSelection());
  SetEnabled(ui->btngerabin, ui->ListBox1->count() > 0);

  const bool eightBits = !ui->RB4B->isChecked();
  SetVisible(ui->convdados, eightBits);
  SetVisible(ui->lab8, eightBits);
  SetVisible(ui->EDTBIN, eightBits);
}

void TForm1::BitBtn1Click() {
  TEdit* source = ui->RB8B->isChecked() ? ui->EDTBIN : ui->EDT4BITS;
  if (!Complete(source)) {
    dialogs_.ShowMessage(kIncompleteMessage);
    return;
  }
  workbench_->Append(source->text());
  if (ui->CBLIMPA->isChecked()) ui->EDT4BITS->clear();
}

void TForm1::SpeedButton1Click() { ui->EDT4BITS->clear(); }

void TForm1::btndelClick() { workbench_->DeleteSelected(); }

void TForm1::btngerabinClick() {
  const TTargetDevice device =
      ui->RB4B->isChecked() ? TTargetDevice::td4Bits : TTargetDevice::td8Bits;
  // With a chip: an image it cannot take is refused before the dialog.
  const QString refusal = ChipRefusal(ListImageSize(*ui->ListBox1), *chip_);
  if (!refusal.isEmpty()) {
    dialogs_.ShowMessage(refusal);
    return;
  }
  const std::optional<QString> path =
      dialogs_.ExecuteSave(QString::fromStdString(DefaultFileName(device)));
  if (!path) return;

  TSaveOutcome outcome;
  if (chip_->Device() != nullptr) {
    outcome = SaveBinImage(path->toStdString(), ChipImage(*ui->ListBox1, *chip_));
  } else {
    TItemList items;
    items.reserve(static_cast<std::size_t>(ui->ListBox1->count()));
    for (int row = 0; row < ui->ListBox1->count(); ++row)
      items.push_back(ui->ListBox1->item(row)->text().toStdString());
    outcome = SaveBinFile(path->toStdString(), items);
  }
  switch (outcome) {
  case TSaveOutcome::soExists:
    dialogs_.ShowMessage(kExistsMessage);
    break;
  case TSaveOutcome::soSaved:
    dialogs_.ShowMessage(kSavedMessage + QDir::toNativeSeparators(*path));
    break;
  case TSaveOutcome::soNotSaved:
    dialogs_.ShowMessage(kNotSavedMessage);
    break;
  }
}

void TForm1::OpenBits() {
  if (bits_ == nullptr) {
    bits_ = new TBitsWindow(*workbench_, *chip_, this);
    bits_->Follow({ui->RB4B, ui->RB8B, ui->RBDADO, ui->RBZERO});
    if (logic_ != nullptr) bits_->SetDataNames(logic_->DataNames());
  }
  bits_->Open();
}

TLogicWindow& TForm1::Logic() {
  if (logic_ == nullptr) {
    logic_ = new TLogicWindow(
        *workbench_, *chip_, dialogs_,
        [this] { return ui->RB4B->isChecked() ? TTargetDevice::td4Bits : TTargetDevice::td8Bits; },
        this);
    connect(logic_, &TLogicWindow::dataNamesChanged, this, [this](const QStringList& names) {
      if (bits_ != nullptr) bits_->SetDataNames(names);
    });
    connect(logic_, &TLogicWindow::chipWanted, this, [this](const catalogue::TDevice* device) {
      workbench_->Guard([&] { chipRow_->ChooseUndoably(device); });
    });
  }
  return *logic_;
}

void TForm1::OpenLogic() { Logic().Open(); }

void TForm1::Button1Click() { dialogs_.ShowMessage(kAboutMessage); }

void TForm1::closeEvent(QCloseEvent* event) {
  Timer1->stop(); // no tick once the program has begun to end
  QWidget::closeEvent(event);
}

void TForm1::Guard(THandler handler) noexcept {
  try {
    (this->*handler)();
  } catch (...) {
    onError_(std::current_exception());
  }
}

void TForm1::BindClick(QAbstractButton* button, THandler handler) {
  connect(button, &QAbstractButton::clicked, this, [this, handler] { Guard(handler); });
}

void TForm1::SetEnabled(QWidget* control, bool enabled) {
  if (control->isEnabled() == enabled) return;
  if (!enabled) FocusWindowIfInside(control);
  control->setEnabled(enabled);
}

void TForm1::SetVisible(QWidget* control, bool visible) {
  if (control->isHidden() == !visible) return;
  if (!visible) FocusWindowIfInside(control);
  control->setVisible(visible);
}

// Qt would pass the focus on to the next control; here it goes to the window.
void TForm1::FocusWindowIfInside(QWidget* control) {
  QWidget* focused = focusWidget();
  if (focused && (focused == control || control->isAncestorOf(focused))) setFocus();
}
