#include "ui/list/listworkbench.h"

#include "ui/dialogs.h"
#include "ui/list/listcommands.h"
#include "ui/list/listimport.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QToolTip>
#include <QUndoStack>
#include <QUrl>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

using namespace prombin;

namespace {

const QString kAddName = QStringLiteral("adicionar valor");
const QString kPasteName = QStringLiteral("colar valores");
const QString kImportName = QStringLiteral("importar arquivo");

// A change of these roles is a change of the item's text; marks and tips are not.
bool TextRoles(const QList<int>& roles) {
  return roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole);
}

// What the view itself does for changed rows, but the layout: paint them
// again and tell assistive technology.
void RepaintRows(QListWidget& list, const QModelIndex& first, const QModelIndex& last) {
  if (first == last) {
    list.update(first);
  } else {
    list.viewport()->update();
  }
#if QT_CONFIG(accessibility)
  if (QAccessible::isActive()) {
    QAccessibleTableModelChangeEvent event(&list, QAccessibleTableModelChangeEvent::DataChanged);
    event.setFirstRow(first.row());
    event.setFirstColumn(first.column());
    event.setLastRow(last.row());
    event.setLastColumn(last.column());
    QAccessible::updateAccessibility(&event);
  }
#endif
}

} // namespace

TListWorkbench::TListWorkbench(QWidget* window, QListWidget* list, QLabel* status,
                               TDialogs& dialogs, TRulesSource rules, TErrorHandler onError)
    : window_(window), list_(list), status_(status), dialogs_(dialogs), rules_(std::move(rules)),
      onError_(std::move(onError)), undo_(new QUndoStack(this)), statusDue_(new QTimer(this)) {
  CreateActions();
  ConnectUndo();
  AcceptDrags();
  FollowModel();
  selectedRow_ = SelectedRow();
  UpdateActions();
  UpdateStatus();
}

// The context menu's entries, in the menu's order.
void TListWorkbench::CreateActions() {
  actDesfazer = AddAction(QStringLiteral("Desfazer"), {QKeySequence::Undo}, Qt::WindowShortcut,
                          [this] { actDesfazerExecute(); });
  actRefazer = AddAction(
      QStringLiteral("Refazer"),
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)},
      Qt::WindowShortcut, [this] { actRefazerExecute(); });
  AddSeparator();
  actCopiarItem =
      AddAction(QStringLiteral("Copiar item"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
                Qt::WidgetShortcut, [this] { actCopiarItemExecute(); });
  actCopiarLista = AddAction(QStringLiteral("Copiar lista"), {QKeySequence::Copy},
                             Qt::WidgetShortcut, [this] { actCopiarListaExecute(); });
  actColar = AddAction(QStringLiteral("Colar valores"), {QKeySequence::Paste}, Qt::WidgetShortcut,
                       [this] { actColarExecute(); });
  actImportar = AddAction(QStringLiteral("Importar arquivo..."), {QKeySequence::Open},
                          Qt::WindowShortcut, [this] { actImportarExecute(); });
  AddSeparator();
  actMoverCima = AddAction(QStringLiteral("Mover para cima"), {QKeySequence(Qt::ALT | Qt::Key_Up)},
                           Qt::WidgetShortcut, [this] { actMoverCimaExecute(); });
  actMoverBaixo =
      AddAction(QStringLiteral("Mover para baixo"), {QKeySequence(Qt::ALT | Qt::Key_Down)},
                Qt::WidgetShortcut, [this] { actMoverBaixoExecute(); });
  actApagar = AddAction(QStringLiteral("Apagar item"), {QKeySequence::Delete}, Qt::WidgetShortcut,
                        [this] { DeleteSelected(); });
  list_->setContextMenuPolicy(Qt::ActionsContextMenu);
}

// The undo action names what it takes back: "Desfazer colar valores".
void TListWorkbench::ConnectUndo() {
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
}

// Drag-move inside the list; the drop itself is taken in eventFilter, as an undoable move.
void TListWorkbench::AcceptDrags() {
  list_->setDragDropMode(QAbstractItemView::InternalMove);
  list_->setDefaultDropAction(Qt::MoveAction);
  list_->viewport()->installEventFilter(this);
  list_->installEventFilter(this);
  window_->installEventFilter(this);
  window_->setAcceptDrops(true);
}

// Not on the tick: the facts and the status line follow the list's own
// signals, the status once per burst.
void TListWorkbench::FollowModel() {
  statusDue_->setSingleShot(true);
  statusDue_->setInterval(0);
  connect(statusDue_, &QTimer::timeout, this, [this] { Guard([this] { UpdateStatus(); }); });
  const QAbstractItemModel* model = list_->model();
  connect(model, &QAbstractItemModel::rowsInserted, this,
          [this](const QModelIndex&, int first, int last) {
            Guard([&] {
              facts_.Inserted(*list_, first, last);
              Changed(true);
            });
          });
  connect(model, &QAbstractItemModel::rowsRemoved, this,
          [this](const QModelIndex&, int first, int last) {
            Guard([&] {
              facts_.Removed(first, last);
              Changed(true);
            });
          });
  connect(model, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& first, const QModelIndex& last, const QList<int>& roles) {
            if (!TextRoles(roles)) return;
            Guard([&] {
              facts_.Removed(first.row(), last.row());
              facts_.Inserted(*list_, first.row(), last.row());
              Changed(true);
            });
          });
  RepaintChangedRowsOnly();
  const auto reset = [this] {
    Guard([&] {
      facts_.Reset();
      Changed(true);
    });
  };
  connect(model, &QAbstractItemModel::rowsMoved, this, reset);
  connect(model, &QAbstractItemModel::modelReset, this, reset);
  connect(model, &QAbstractItemModel::layoutChanged, this, reset);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { Guard([this] { Changed(false); }); });
}

// Under uniform item sizes a new text moves no item, yet the view answers any
// change of data by laying every item out again (3 ms for 1 MiB, on each bit
// toggled): the changed rows are painted again instead.
void TListWorkbench::RepaintChangedRowsOnly() {
  const QAbstractItemModel* model = list_->model();
  if (list_->uniformItemSizes() &&
      QObject::disconnect(model, SIGNAL(dataChanged(QModelIndex, QModelIndex, QList<int>)), list_,
                          SLOT(dataChanged(QModelIndex, QModelIndex, QList<int>)))) {
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
              Guard([&] { RepaintRows(*list_, first, last); });
            });
  }
}

TListWorkbench::~TListWorkbench() {
  // The window's controls go after this object: nothing of theirs may reach it then.
  disconnect(list_->model(), nullptr, this, nullptr);
  disconnect(list_->selectionModel(), nullptr, this, nullptr);
  undo_->disconnect();
  list_->viewport()->removeEventFilter(this);
  list_->removeEventFilter(this);
  window_->removeEventFilter(this);
  for (QWidget* field : fields_) field->removeEventFilter(this);
}

void TListWorkbench::PassFileDrops(QWidget* field) {
  if (!fields_.contains(field)) {
    fields_.append(field);
    field->installEventFilter(this);
  }
}

void TListWorkbench::KeepRedoKey(QWidget* entry) {
  entry_ = entry;
  PassFileDrops(entry);
}

QAction* TListWorkbench::AddAction(const QString& text, const QList<QKeySequence>& keys,
                                   Qt::ShortcutContext context, std::function<void()> handler) {
  auto* action = new QAction(text, this);
  action->setShortcuts(keys);
  action->setShortcutContext(context);
  action->setShortcutVisibleInContextMenu(true); // the menu teaches the keys
  connect(action, &QAction::triggered, this,
          [this, handler = std::move(handler)] { Guard(handler); });
  list_->addAction(action);
  return action;
}

void TListWorkbench::AddSeparator() {
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  list_->addAction(separator);
}

void TListWorkbench::SetStatusPart(const QString& key, const QString& text) {
  auto part = std::find_if(statusParts_.begin(), statusParts_.end(),
                           [&](const auto& held) { return held.first == key; });
  if (text.isEmpty()) {
    if (part != statusParts_.end()) statusParts_.erase(part);
  } else if (part == statusParts_.end()) {
    statusParts_.emplace_back(key, text);
  } else {
    part->second = text;
  }
  statusDue_->start();
}

void TListWorkbench::AddItemTips(std::function<QString(int row)> tips) {
  itemTips_.push_back(std::move(tips));
}

void TListWorkbench::SetPadding(std::uint64_t size, std::optional<std::uint8_t> fill) {
  facts_.SetPadding(size, fill);
  statusDue_->start();
}

template <class Change> void TListWorkbench::Edit(Change&& change) {
  editing_ = true;
  {
    const auto done = qScopeGuard([this] { editing_ = false; });
    change();
  }
  Settle();
}

void TListWorkbench::Push(QUndoCommand* command) {
  Edit([&] { undo_->push(command); });
}

void TListWorkbench::actDesfazerExecute() {
  Edit([&] { undo_->undo(); });
}

void TListWorkbench::actRefazerExecute() {
  Edit([&] { undo_->redo(); });
}

void TListWorkbench::Append(const QString& item) {
  Push(new TInsertItems(list_, list_->count(), {item}, false, kAddName));
}

void TListWorkbench::DeleteSelected() {
  const int row = SelectedRow();
  if (row >= 0) Push(new TRemoveItem(list_, row));
}

void TListWorkbench::actCopiarItemExecute() {
  const int row = SelectedRow();
  if (row < 0) return;
  QGuiApplication::clipboard()->setText(list_->item(row)->text());
}

// One item a line, each line ended: what paste and prombin-cli read back.
void TListWorkbench::actCopiarListaExecute() {
  QString text;
  text.reserve(list_->count() * 17);
  for (int row = 0; row < list_->count(); ++row) {
    text += list_->item(row)->text();
    text += QLatin1Char('\n');
  }
  QGuiApplication::clipboard()->setText(text);
}

void TListWorkbench::actColarExecute() {
  const std::string text = QGuiApplication::clipboard()->text().toStdString();
  const TValueRules rules = rules_();
  TReadItems read = ReadPastedItems(text, rules.target, rules.mode);
  if (!read.problem.isEmpty()) {
    dialogs_.ShowMessage(read.problem);
    return;
  }
  InsertItems(std::move(read.items), kPasteName);
}

void TListWorkbench::actImportarExecute() {
  const std::optional<QString> path = dialogs_.ExecuteOpen();
  if (path) ImportFiles({*path});
}

// All files or none: the first that cannot be read gives its message.
void TListWorkbench::ImportFiles(const QStringList& paths) {
  const TValueRules rules = rules_();
  QStringList items;
  for (const QString& path : paths) {
    TReadItems read = ReadImportedFile(path, rules.target, rules.mode, rules.fill);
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
void TListWorkbench::InsertItems(QStringList items, const QString& name) {
  const int selected = SelectedRow();
  const int row = selected >= 0 ? selected + 1 : list_->count();
  Push(new TInsertItems(list_, row, std::move(items), true, name));
}

void TListWorkbench::actMoverCimaExecute() { MoveSelected(SelectedRow() - 1); }

void TListWorkbench::actMoverBaixoExecute() {
  if (SelectedRow() >= 0) MoveSelected(SelectedRow() + 1);
}

void TListWorkbench::MoveSelected(int to) {
  const int from = SelectedRow();
  if (from < 0 || to < 0 || to >= list_->count() || to == from) return;
  Push(new TMoveItem(list_, from, to));
}

// The dragged item is the selected one; it goes before the item under the
// upper half of which it is dropped, after the one under the lower half.
void TListWorkbench::DropMove(QDropEvent* event) {
  const int from = SelectedRow();
  if (from < 0) return;
  const QPoint at = event->position().toPoint();
  const QModelIndex target = list_->indexAt(at);
  int before = list_->count();
  if (target.isValid()) {
    const QRect rect = list_->visualRect(target);
    before = at.y() < rect.center().y() ? target.row() : target.row() + 1;
  }
  MoveSelected(before > from ? before - 1 : before);
}

int TListWorkbench::SelectedRow() const {
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? -1 : selected.first().row();
}

void TListWorkbench::Changed(bool items) {
  // A change that is not one of our commands would leave the history pointing at wrong rows.
  if (items && !editing_) undo_->clear();
  statusDue_->start();
  UpdateActions();
  if (items) itemsDue_ = true;
  if (!editing_) Settle();
}

void TListWorkbench::Settle() {
  if (std::exchange(itemsDue_, false)) Q_EMIT itemsChanged();
  const int row = SelectedRow();
  if (row != selectedRow_) {
    selectedRow_ = row;
    Q_EMIT selectedRowChanged(row);
  }
}

void TListWorkbench::UpdateActions() {
  const int count = list_->count();
  const int row = SelectedRow();
  actCopiarItem->setEnabled(row >= 0);
  actCopiarLista->setEnabled(count > 0);
  actMoverCima->setEnabled(row > 0);
  actMoverBaixo->setEnabled(row >= 0 && row + 1 < count);
  actApagar->setEnabled(row >= 0);
}

void TListWorkbench::EnsureFacts() { facts_.Update(*list_); }

void TListWorkbench::UpdateStatus() {
  EnsureFacts();
  QString text = facts_.StatusText(SelectedRow());
  std::vector<qsizetype> partStarts;
  for (const auto& [key, part] : statusParts_) {
    partStarts.push_back(text.size());
    text += QStringLiteral("  ") + part;
  }
  if (status_->text() == text) return;
  status_->setText(text);
  if (overflow_ != nullptr) FitStatus(text, partStarts);
}

void TListWorkbench::SetStatusOverflow(QLabel* overflow) {
  overflow_ = overflow;
  overflow_->hide();
  status_->installEventFilter(this);
  status_->setText(QString());
  UpdateStatus();
}

// The window cannot grow: the parts past the status line's width move whole
// to the overflow label, rather than end cut in the middle of a word.
void TListWorkbench::FitStatus(const QString& text, const std::vector<qsizetype>& partStarts) {
  const QFontMetrics metrics = status_->fontMetrics();
  const int width = status_->contentsRect().width();
  qsizetype shown = -1;
  if (metrics.horizontalAdvance(text) > width && !partStarts.empty()) {
    shown = partStarts.front(); // the list's own facts stay, cut or not
    for (const qsizetype start : partStarts) {
      if (metrics.horizontalAdvance(text.left(start)) > width) break;
      shown = start;
    }
  }
  QStringList moved;
  if (shown >= 0) {
    for (std::size_t i = 0; i < partStarts.size(); ++i)
      if (partStarts[i] >= shown) moved << statusParts_[i].second;
  }
  statusShown_ = shown;
  status_->setToolTip(shown >= 0 ? text : QString());
  overflow_->setText(moved.join(QLatin1Char('\n')));
  overflow_->setToolTip(overflow_->text());
  overflow_->setVisible(!moved.isEmpty());
  status_->update();
}

// The status line's text stays whole for copying and screen readers; only
// what it paints ends where the overflow begins.
bool TListWorkbench::PaintStatus() {
  const QString text = status_->text();
  if (statusShown_ < 0 || statusShown_ >= text.size()) return false;
  QPainter painter(status_);
  status_->style()->drawItemText(&painter, status_->contentsRect(), status_->alignment(),
                                 status_->palette(), status_->isEnabled(), text.left(statusShown_),
                                 status_->foregroundRole());
  return true;
}

bool TListWorkbench::eventFilter(QObject* watched, QEvent* event) {
  bool filtered = false;
  Guard([&] { filtered = FilterEvent(watched, event); });
  return filtered;
}

bool TListWorkbench::FilterEvent(QObject* watched, QEvent* event) {
  if (watched == list_->viewport()) return FilterListEvent(event);
  const auto type = event->type();
  if (watched == status_) return type == QEvent::Paint && PaintStatus();
  if (watched == list_) {
    // A move key reaches the list only when there is no item to move. The
    // view would take it as its own Up or Down and select an item.
    if (type != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier &&
           (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down);
  }
  const bool drag = type == QEvent::DragEnter || type == QEvent::DragMove;
  if (watched == window_) {
    if (drag) {
      AcceptFiles(static_cast<QDragMoveEvent*>(event));
    } else if (type == QEvent::Drop) {
      DropFiles(static_cast<QDropEvent*>(event));
    } else {
      return false;
    }
    return true;
  }
  // In the entry the redo keys are the field's, as Ctrl+Z is; Qt gives it only Ctrl+Shift+Z here.
  if (type == QEvent::ShortcutOverride && watched == entry_ &&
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

bool TListWorkbench::FilterListEvent(QEvent* event) {
  const auto type = event->type();
  // The view selects a pressed item that was already selected only on the
  // release. A release that reaches it after the drag (Qt's drag loop sends
  // it on to where it was going once the drop is done) would select whatever
  // then lies under the pointer, or nothing: the dragged item stays selected.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
    afterListDrag_ = false;
  if (type == QEvent::MouseButtonRelease) return std::exchange(afterListDrag_, false);
  if (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop) {
    auto* dropping = static_cast<QDropEvent*>(event);
    if (dropping->source() == list_) {
      afterListDrag_ = true;
      if (type != QEvent::Drop) return false; // Qt's own indicator while dragging
      DropMove(dropping);
      // Not a move for the view: it would then remove the selected item itself.
      dropping->setDropAction(Qt::IgnoreAction);
      dropping->accept();
      list_->viewport()->update();
    } else if (type == QEvent::Drop) {
      DropFiles(dropping);
    } else {
      AcceptFiles(static_cast<QDragMoveEvent*>(event));
    }
    return true;
  }
  if (type == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = list_->indexAt(help->pos());
    EnsureFacts();
    QString tip = facts_.ItemTip(index.row());
    // What another feature tells about the item comes under its number and bytes.
    if (!tip.isEmpty()) {
      const QString own = index.data(Qt::ToolTipRole).toString();
      if (!own.isEmpty()) tip += QLatin1Char('\n') + own;
      for (const auto& tips : itemTips_) {
        const QString told = tips(index.row());
        if (!told.isEmpty()) tip += QLatin1Char('\n') + told;
      }
    }
    if (tip.isEmpty()) {
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, list_->viewport(), list_->visualRect(index));
    }
    return true;
  }
  return false;
}

void TListWorkbench::DropFiles(QDropEvent* event) {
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
