#include "ui/Unit1.h"

#include "ui/dialogs.h"
#include "ui/listcommands.h"
#include "ui/listimport.h"
#include "ui/pictures.h"
#include "ui_Unit1.h"

#include "core/binfile.h"
#include "core/entry.h"
#include "prombin_version.h"

#include <QAction>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopeGuard>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QUrl>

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
const QString kAddName = QStringLiteral("adicionar valor");
const QString kPasteName = QStringLiteral("colar valores");
const QString kImportName = QStringLiteral("importar arquivo");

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
      dialogs_(dialogs), onError_(std::move(onError)), undo_(new QUndoStack(this)),
      statusDue_(new QTimer(this)) {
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

  SetUpList();

  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(5);
  connect(Timer1, &QTimer::timeout, this, [this] { Guard(&TForm1::Timer1Timer); });
  Timer1->start();

  ui->ListBox1->setFocus();
  Guard(&TForm1::FormCreate);
}

TForm1::~TForm1() {
  // The children go after this window's own parts (the list empties itself,
  // the undo stack clears itself): nothing of theirs may reach it then.
  disconnect(ui->ListBox1->model(), nullptr, this, nullptr);
  disconnect(ui->ListBox1->selectionModel(), nullptr, this, nullptr);
  undo_->disconnect();
  ui->ListBox1->viewport()->removeEventFilter(this);
  ui->EDT4BITS->removeEventFilter(this);
  ui->EDTBIN->removeEventFilter(this);
}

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
  Push(new TInsertItems(ui->ListBox1, ui->ListBox1->count(), {source->text()}, false, kAddName));
  if (ui->CBLIMPA->isChecked()) ui->EDT4BITS->clear();
}

void TForm1::SpeedButton1Click() { ui->EDT4BITS->clear(); }

void TForm1::btndelClick() {
  const int row = SelectedRow();
  if (row < 0) return;
  Push(new TRemoveItem(ui->ListBox1, row));
}

void TForm1::btngerabinClick() {
  const TTargetDevice device =
      ui->RB4B->isChecked() ? TTargetDevice::td4Bits : TTargetDevice::td8Bits;
  const std::optional<QString> path =
      dialogs_.ExecuteSave(QString::fromStdString(DefaultFileName(device)));
  if (!path) return;

  TItemList items;
  items.reserve(static_cast<std::size_t>(ui->ListBox1->count()));
  for (int row = 0; row < ui->ListBox1->count(); ++row)
    items.push_back(ui->ListBox1->item(row)->text().toStdString());

  switch (SaveBinFile(path->toStdString(), items)) {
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

void TForm1::SetUpList() {
  QListWidget* list = ui->ListBox1;
  actDesfazer = AddListAction(QStringLiteral("Desfazer"), {QKeySequence::Undo}, Qt::WindowShortcut,
                              &TForm1::actDesfazerExecute);
  actRefazer = AddListAction(
      QStringLiteral("Refazer"),
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
      Qt::WindowShortcut, &TForm1::actRefazerExecute);
  AddListSeparator();
  actCopiarItem =
      AddListAction(QStringLiteral("Copiar item"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                    Qt::WidgetShortcut, &TForm1::actCopiarItemExecute);
  actCopiarLista = AddListAction(QStringLiteral("Copiar lista"), {QKeySequence::Copy},
                                 Qt::WidgetShortcut, &TForm1::actCopiarListaExecute);
  actColar = AddListAction(QStringLiteral("Colar valores"), {QKeySequence::Paste},
                           Qt::WidgetShortcut, &TForm1::actColarExecute);
  actImportar = AddListAction(QStringLiteral("Importar arquivo..."), {QKeySequence::Open},
                              Qt::WindowShortcut, &TForm1::actImportarExecute);
  AddListSeparator();
  actMoverCima =
      AddListAction(QStringLiteral("Mover para cima"), {QKeySequence(Qt::ALT | Qt::Key_Up)},
                    Qt::WidgetShortcut, &TForm1::actMoverCimaExecute);
  actMoverBaixo =
      AddListAction(QStringLiteral("Mover para baixo"), {QKeySequence(Qt::ALT | Qt::Key_Down)},
                    Qt::WidgetShortcut, &TForm1::actMoverBaixoExecute);
  actApagar = AddListAction(QStringLiteral("Apagar item"), {QKeySequence::Delete},
                            Qt::WidgetShortcut, &TForm1::btndelClick);
  list->setContextMenuPolicy(Qt::ActionsContextMenu);

  // The undo action names what it takes back: "Desfazer colar valores".
  connect(undo_, &QUndoStack::canUndoChanged, actDesfazer, &QAction::setEnabled);
  connect(undo_, &QUndoStack::canRedoChanged, actRefazer, &QAction::setEnabled);
  const auto name = [this](QAction* action, const QString& verb) {
    return [this, action, verb](const QString& what) {
      Guard([&] { action->setText(what.isEmpty() ? verb : verb + QLatin1Char(' ') + what); });
    };
  };
  connect(undo_, &QUndoStack::undoTextChanged, actDesfazer,
          name(actDesfazer, QStringLiteral("Desfazer")));
  connect(undo_, &QUndoStack::redoTextChanged, actRefazer,
          name(actRefazer, QStringLiteral("Refazer")));
  actDesfazer->setEnabled(false);
  actRefazer->setEnabled(false);

  // Drag-move inside the list; the drop itself is taken in eventFilter, as an undoable move.
  list->setDragDropMode(QAbstractItemView::InternalMove);
  list->setDefaultDropAction(Qt::MoveAction);
  list->viewport()->installEventFilter(this);
  // Files dropped on the edit fields go on to the window instead of into the text.
  ui->EDT4BITS->installEventFilter(this);
  ui->EDTBIN->installEventFilter(this);
  setAcceptDrops(true);

  // Not on the tick: the status line follows the list's own signals, once per burst.
  statusDue_->setSingleShot(true);
  statusDue_->setInterval(0);
  connect(statusDue_, &QTimer::timeout, this, [this] { Guard(&TForm1::UpdateStatus); });
  const QAbstractItemModel* model = list->model();
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            Guard([&] {
              facts_.Inserted(*ui->ListBox1, first, last);
              ListChanged();
            });
          });
  connect(model, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            Guard([&] {
              facts_.Removed(first, last);
              ListChanged();
            });
          });
  const auto reset = [this] {
    Guard([&] {
      facts_.Reset();
      ListChanged();
    });
  };
  connect(model, &QAbstractItemModel::rowsMoved, this, reset);
  connect(model, &QAbstractItemModel::modelReset, this, reset);
  connect(model, &QAbstractItemModel::dataChanged, this, reset);
  connect(model, &QAbstractItemModel::layoutChanged, this, reset);
  connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Guard(&TForm1::SelectionChanged); });
  UpdateActions();
  UpdateStatus();
}

QAction* TForm1::AddListAction(const QString& text, const QList<QKeySequence>& keys,
                               Qt::ShortcutContext context, THandler handler) {
  auto* action = new QAction(text, this);
  action->setShortcuts(keys);
  action->setShortcutContext(context);
  action->setShortcutVisibleInContextMenu(true); // the menu teaches the keys
  connect(action, &QAction::triggered, this, [this, handler] { Guard(handler); });
  ui->ListBox1->addAction(action);
  return action;
}

void TForm1::AddListSeparator() {
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  ui->ListBox1->addAction(separator);
}

void TForm1::actDesfazerExecute() {
  editing_ = true;
  const auto done = qScopeGuard([this] { editing_ = false; });
  undo_->undo();
}

void TForm1::actRefazerExecute() {
  editing_ = true;
  const auto done = qScopeGuard([this] { editing_ = false; });
  undo_->redo();
}

void TForm1::Push(QUndoCommand* command) {
  editing_ = true;
  const auto done = qScopeGuard([this] { editing_ = false; });
  undo_->push(command);
}

void TForm1::actCopiarItemExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  QGuiApplication::clipboard()->setText(ui->ListBox1->item(row)->text());
}

// One item a line, each line ended: what paste and prombin-cli read back.
void TForm1::actCopiarListaExecute() {
  const QListWidget* list = ui->ListBox1;
  QString text;
  text.reserve(list->count() * 17);
  for (int row = 0; row < list->count(); ++row) {
    text += list->item(row)->text();
    text += QLatin1Char('\n');
  }
  QGuiApplication::clipboard()->setText(text);
}

void TForm1::actColarExecute() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  const TTargetDevice target =
      ui->RB4B->isChecked() ? TTargetDevice::td4Bits : TTargetDevice::td8Bits;
  const TConversionMode mode =
      ui->RBDADO->isChecked() ? TConversionMode::cmReplicate : TConversionMode::cmFillZero;
  TReadItems read = ReadPastedItems(text, target, mode);
  if (!read.problem.isEmpty()) {
    dialogs_.ShowMessage(read.problem);
    return;
  }
  InsertItems(std::move(read.items), kPasteName);
}

void TForm1::actImportarExecute() {
  const std::optional<QString> path = dialogs_.ExecuteOpen();
  if (path) ImportFiles({*path});
}

// All files or none: the first that cannot be read gives its message.
void TForm1::ImportFiles(const QStringList& paths) {
  const TTargetDevice target =
      ui->RB4B->isChecked() ? TTargetDevice::td4Bits : TTargetDevice::td8Bits;
  const TConversionMode mode =
      ui->RBDADO->isChecked() ? TConversionMode::cmReplicate : TConversionMode::cmFillZero;
  QStringList items;
  for (const QString& path : paths) {
    TReadItems read = ReadImportedFile(path, target, mode);
    if (!read.problem.isEmpty()) {
      dialogs_.ShowMessage(read.problem);
      return;
    }
    items += std::move(read.items);
  }
  if (!items.isEmpty()) InsertItems(std::move(items), kImportName);
}

// After the selected item, as a text editor pastes at its cursor, or at the
// end when nothing is selected; the last new item becomes the selected one.
void TForm1::InsertItems(QStringList items, const QString& name) {
  const int selected = SelectedRow();
  const int row = selected >= 0 ? selected + 1 : ui->ListBox1->count();
  Push(new TInsertItems(ui->ListBox1, row, std::move(items), true, name));
}

void TForm1::actMoverCimaExecute() { MoveSelected(SelectedRow() - 1); }

void TForm1::actMoverBaixoExecute() {
  if (SelectedRow() >= 0) MoveSelected(SelectedRow() + 1);
}

void TForm1::MoveSelected(int to) {
  const int from = SelectedRow();
  if (from < 0 || to < 0 || to >= ui->ListBox1->count() || to == from) return;
  Push(new TMoveItem(ui->ListBox1, from, to));
}

// The dragged item is the selected one; it goes before the item under the
// upper half of which it is dropped, after the one under the lower half.
void TForm1::DropMove(QDropEvent* event) {
  const QListWidget* list = ui->ListBox1;
  const int from = SelectedRow();
  if (from < 0) return;
  const QPoint at = event->position().toPoint();
  const QModelIndex target = list->indexAt(at);
  int before = list->count();
  if (target.isValid()) {
    const QRect rect = list->visualRect(target);
    before = at.y() < rect.center().y() ? target.row() : target.row() + 1;
  }
  MoveSelected(before > from ? before - 1 : before);
}

int TForm1::SelectedRow() const {
  const QModelIndexList selected = ui->ListBox1->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TForm1::ListChanged() {
  // A change that is not one of our commands would leave the history pointing at wrong rows.
  if (!editing_) undo_->clear();
  statusDue_->start();
  UpdateActions();
}

void TForm1::SelectionChanged() {
  statusDue_->start();
  UpdateActions();
}

void TForm1::UpdateActions() {
  const int count = ui->ListBox1->count();
  const int row = SelectedRow();
  actCopiarItem->setEnabled(row >= 0);
  actCopiarLista->setEnabled(count > 0);
  actMoverCima->setEnabled(row > 0);
  actMoverBaixo->setEnabled(row >= 0 && row + 1 < count);
  actApagar->setEnabled(row >= 0);
}

void TForm1::EnsureFacts() { facts_.Update(*ui->ListBox1); }

void TForm1::UpdateStatus() {
  EnsureFacts();
  const QString text = facts_.StatusText(SelectedRow());
  if (ui->LBSTATUS->text() != text) ui->LBSTATUS->setText(text);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  bool filtered = false;
  Guard([&] { filtered = FilterEvent(watched, event); });
  return filtered;
}

bool TForm1::FilterEvent(QObject* watched, QEvent* event) {
  const auto type = event->type();
  const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove;
  if (watched == ui->ListBox1->viewport()) {
    if (drag || type == QEvent::Drop) {
      auto* dropping = static_cast<QDropEvent*>(event);
      if (dropping->source() == ui->ListBox1) {
        if (type != QEvent::Drop) return false; // Qt's own indicator while dragging
        DropMove(dropping);
        // Not a move for the view: it would then remove the selected item itself.
        dropping->setDropAction(Qt::IgnoreAction);
        dropping->accept();
        ui->ListBox1->viewport()->update();
      } else if (type == QEvent::Drop) {
        DropFiles(dropping);
      } else {
        AcceptFiles(static_cast<QDragMoveEvent*>(event));
      }
      return true;
    }
    if (type == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(event);
      const QModelIndex index = ui->ListBox1->indexAt(help->pos());
      EnsureFacts();
      const QString tip = facts_.ItemTip(index.row());
      if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), tip, ui->ListBox1->viewport(),
                           ui->ListBox1->visualRect(index));
      }
      return true;
    }
    return false;
  }
  // In the entry the redo keys are the field's, as Ctrl+Z is; Qt gives it only Ctrl+Shift+Z here.
  if (type == QEvent::ShortcutOverride && watched == ui->EDT4BITS &&
      static_cast<QKeyEvent*>(event)->keyCombination() == QKeyCombination(Qt::CTRL, Qt::Key_Y)) {
    event->accept();
    return true;
  }
  if (drag && static_cast<QDropEvent*>(event)->mimeData()->hasUrls()) {
    event->ignore(); // on to the window
    return true;
  }
  return false;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  Guard([&] { AcceptFiles(event); });
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  Guard([&] { AcceptFiles(event); });
}

void TForm1::dropEvent(QDropEvent* event) {
  Guard([&] { DropFiles(event); });
}

void TForm1::DropFiles(QDropEvent* event) {
  const QStringList files = DroppedFiles(event->mimeData());
  if (files.isEmpty()) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // After the drop has returned: a message box inside it would hold the dragging program.
  QTimer::singleShot(0, this, [this, files] { Guard([&] { ImportFiles(files); }); });
}

void AcceptFiles(QDragMoveEvent* event) {
  if (DroppedFiles(event->mimeData()).isEmpty()) {
    event->ignore();
  } else {
    event->acceptProposedAction();
  }
}

QStringList DroppedFiles(const QMimeData* data) {
  QStringList files;
  if (data == nullptr) return files;
  for (const QUrl& url : data->urls()) {
    if (url.isLocalFile()) files << url.toLocalFile();
  }
  return files;
}
