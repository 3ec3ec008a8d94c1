/*
 * Turns the list's image into a truth table, one row per byte, narrowed by an expression the user
 * types. A change only marks the table stale_; EnsureTable rebuilds it when it is next needed, by
 * timer while visible, on show, before a filter is applied or through Table. A rebuild settles the
 * names first and compiles the filter after, because the expression is read under those names.
 * Both a rebuild and typing end in UpdateFilter, which refreshes the row count or puts the
 * filter's fault in its place.
 */
#include "ui/logic/truth/truthpanel.h"

#include "ui/bits/bitsimage.h"
#include "ui/chip/chipchoice.h"
#include "ui/list/listworkbench.h"
#include "ui/logic/faultlist.h"
#include "ui/logic/logiccheck.h"
#include "ui/logic/truth/truthtable.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <bit>

using namespace prombin;

namespace {

constexpr int kFilterDelay = 150; // ms of no typing before the filter is applied

// The bytes of the image Generate would write, a pair that is no hex number marked unknown.
TTruthData ImageData(const TBitsImage& image) {
  TTruthData data;
  const auto size = static_cast<std::size_t>(image.Size());
  data.bytes.resize(size);
  for (std::size_t address = 0; address < size; ++address) {
    data.bytes[address] = image.Byte(static_cast<std::int64_t>(address));
    if (!image.Known(static_cast<std::int64_t>(address))) {
      // unknown stays empty while all bytes are known and gets its full size at the first that is
      // not: with 32 bytes and only address 5 unreadable, it has 32 entries and just entry 5 is
      // true.
      if (data.unknown.empty()) data.unknown.resize(size);
      data.unknown[address] = true;
    }
  }
  data.dataBits = image.FourBit() ? 4 : 8;
  return data;
}

} // namespace

TTruthPanel::TTruthPanel(TListWorkbench& workbench, TChipChoice& chip, const QFont& font,
                         QWidget* parent)
    : QWidget(parent), workbench_(&workbench), list_(*workbench.List()), chip_(chip),
      filterDue_(new QTimer(this)), tableDue_(new QTimer(this)) {
  auto* filterLabel = new QLabel(QStringLiteral("Mostrar onde:"), this);
  filter_ = new QLineEdit(this);
  count_ = new QLabel(this);
  table_ = new TTruthTable(this);
  filter_->setObjectName(QStringLiteral("MostrarOnde"));
  filter_->setAccessibleName(QStringLiteral("Mostrar onde"));
  filter_->setPlaceholderText(QStringLiteral("/nCS0 * A8"));
  filter_->setClearButtonEnabled(true);
  filterLabel->setBuddy(filter_);
  count_->setObjectName(QStringLiteral("Contagem"));
  count_->setAccessibleName(QStringLiteral("Linhas mostradas"));
  table_->setObjectName(QStringLiteral("TabelaVerdade"));
  table_->setAccessibleName(QStringLiteral("Tabela verdade"));
  table_->setFont(font);

  auto* filterRow = new QHBoxLayout;
  filterRow->addWidget(filterLabel);
  filterRow->addWidget(filter_, 1);
  filterRow->addWidget(count_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(filterRow);
  layout->addWidget(table_, 1);

  filterDue_->setSingleShot(true);
  filterDue_->setInterval(kFilterDelay);
  connect(filterDue_, &QTimer::timeout, this, [this] { Guard([this] { FilterNow(); }); });
  // After the list has been drawn: a change of many items shows there first.
  tableDue_->setSingleShot(true);
  tableDue_->setInterval(0);
  connect(tableDue_, &QTimer::timeout, this, [this] { Guard([this] { EnsureTable(); }); });
  // Starting a running timer restarts it: two keys typed 100 ms apart give one filter run, 150 ms
  // after the second.
  connect(filter_, &QLineEdit::textChanged, filterDue_, qOverload<>(&QTimer::start));
  connect(filter_, &QLineEdit::returnPressed, this, [this] { Guard([this] { FilterNow(); }); });
  setFocusProxy(table_);
  // Comes last because it reads filter_, table_ and count_.
  ShowCount();
}

// Timers and the show event run their work through this, so that no exception escapes into Qt's
// event loop.
template <class Action> void TTruthPanel::Guard(Action&& action) noexcept {
  GuardWith(workbench_, std::forward<Action>(action));
}

void TTruthPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  Guard([this] { EnsureTable(); });
}

void TTruthPanel::SetNames(const logic::TNames& names, const std::vector<bool>& activeLow) {
  names_ = names;
  activeLow_ = activeLow;
  // Until this is set, NamesFor uses the default names and does not look at names_.
  haveNames_ = true;
  ListChanged();
}

// Restarting a pending timer leaves a single timeout, so a burst of changes makes one rebuild.
// While hidden only the flag is set, and showEvent does the work.
void TTruthPanel::ListChanged() {
  stale_ = true;
  if (isVisible()) tableDue_->start();
}

// Rebuilds first if needed, even while hidden, so the caller does not get rows from before the
// last change.
TTruthTable* TTruthPanel::Table() {
  EnsureTable();
  return table_;
}

void TTruthPanel::EnsureTable() {
  // Whoever gets here first does the work, so a timeout still pending has nothing left to do.
  tableDue_->stop();
  if (!stale_) return;
  stale_ = false;
  TBitsImage image;
  image.Rebuild(list_, chip_);
  TTruthData data = ImageData(image);
  const std::optional<logic::TChipShape> shape = ChipShape(chip_.Device(), chip_.Blank());
  const std::size_t size = data.bytes.size();
  // Without a chip shape, takes as many lines as the last address needs: 32 bytes give
  // bit_width(31) = 5, and 33 give 6. Size 0 must be kept away from size - 1, which would wrap
  // round to the largest value.
  data.addressLines = shape ? shape->addressLines : size <= 1 ? 0 : std::bit_width(size - 1);
  // Fills data.activeLow too, so it has to run before ShownDataNames reads the flags.
  logic::TNames names = NamesFor(data.addressLines, data.dataBits, data.activeLow);
  for (const std::string& name : names.address) data.addressNames << QString::fromStdString(name);
  data.dataNames = ShownDataNames(names, data.activeLow, data.dataBits);
  // UpdateFilter compiles against tableNames_, so this must be set before that call; names is
  // moved only once the table's own names have been made from it.
  tableNames_ = std::move(names);
  table_->SetFilter(std::nullopt); // filtered once, below, under the new names
  table_->SetData(std::move(data));
  UpdateFilter();
}

// The description's names where they fit this image, else A0… and D0….
logic::TNames TTruthPanel::NamesFor(int addressLines, int dataBits,
                                    std::vector<bool>& activeLow) const {
  logic::TNames names;
  const bool own =
      haveNames_ && logic::CompleteNames(names_, addressLines, dataBits, names).empty();
  // Replaces whatever CompleteNames left in names, so the two sets do not mix.
  if (!own) names = logic::DefaultNames(addressLines, dataBits);
  // The description's flags count only together with its own names. Four flags on 8 data bits set
  // bits 0 to 3 and leave 4 to 7 false; flags past dataBits are ignored.
  activeLow.assign(static_cast<std::size_t>(dataBits), false);
  if (own) {
    for (std::size_t bit = 0; bit < activeLow_.size() && bit < activeLow.size(); ++bit)
      activeLow[bit] = activeLow_[bit];
  }
  return names;
}

// Enter can arrive before the typing delay ends, and stopping the timer avoids a second run on the
// same text. UpdateFilter is still called here because EnsureTable does nothing when the table is
// current.
void TTruthPanel::FilterNow() {
  filterDue_->stop();
  EnsureTable();
  UpdateFilter();
}

void TTruthPanel::UpdateFilter() {
  const QString expression = filter_->text().trimmed();
  // Cleared before each attempt, so an old fault does not outlive the corrected text.
  filterFault_.clear();
  if (expression.isEmpty()) {
    table_->SetFilter(std::nullopt);
  } else {
    logic::TFilterResult compiled = logic::CompileFilter(expression.toStdString(), tableNames_);
    if (compiled.ok) {
      table_->SetFilter(std::move(compiled.filter));
    } else {
      const logic::TFault& fault = compiled.fault; // one line: its column is enough
      filterFault_ = fault.column > 0 ? QStringLiteral("coluna %1: %2")
                                            .arg(fault.column)
                                            .arg(QString::fromStdString(fault.message))
                                      : QString::fromStdString(fault.message);
      // An expression that does not compile, such as one half typed, removes the filter instead of
      // leaving the previous one's rows under the new text.
      table_->SetFilter(std::nullopt);
    }
  }
  ShowCount();
}

void TTruthPanel::ShowCount() {
  const std::int64_t shown = table_->RowCount();
  const auto total = static_cast<std::int64_t>(table_->Data().bytes.size());
  QPalette palette = count_->palette();
  // The label keeps the palette it was given, so the panel's colour is put back once the fault is
  // gone.
  palette.setColor(QPalette::WindowText, filterFault_.isEmpty()
                                             ? this->palette().color(QPalette::WindowText)
                                             : TFaultList::Colour());
  count_->setPalette(palette);
  // A fault takes the place of the counts. Otherwise a filter keeping 32 of 256 bytes reads "32 de
  // 256 linhas", and a blank one just "256 linhas".
  if (!filterFault_.isEmpty()) {
    count_->setText(filterFault_);
  } else if (!filter_->text().trimmed().isEmpty()) {
    count_->setText(QStringLiteral("%1 de %2 linhas").arg(shown).arg(total));
  } else {
    count_->setText(total == 1 ? QStringLiteral("1 linha")
                               : QStringLiteral("%1 linhas").arg(total));
  }
}
