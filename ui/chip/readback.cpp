#include "ui/chip/readback.h"

#include "ui/chip/chipchoice.h"
#include "ui/dialogs.h"
#include "ui/list/listimport.h"
#include "ui/list/liststatus.h"
#include "ui/list/listworkbench.h"

#include "formats/formats.h"

#include <QAction>
#include <QBrush>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QStyledItemDelegate>

#include <algorithm>
#include <utility>

using namespace prombin;

namespace {

const QColor kDiffers(255, 128, 128); // the entry's colour while incomplete
const QString kStatusKey = QStringLiteral("leitura");

// "Lido: 11 AA 22": one allocation, as every item of a wrong chip may get one.
QString ReadTip(std::span<const std::uint8_t> bytes) {
  static const char digits[] = "0123456789ABCDEF";
  static const char prefix[] = "Lido:";
  constexpr qsizetype kPrefix = sizeof prefix - 1;
  QString text(kPrefix + static_cast<qsizetype>(bytes.size()) * 3, Qt::Uninitialized);
  QChar* out = text.data();
  for (qsizetype i = 0; i < kPrefix; ++i) *out++ = QLatin1Char(prefix[i]);
  for (const std::uint8_t byte : bytes) {
    *out++ = QLatin1Char(' ');
    *out++ = QLatin1Char(digits[byte >> 4]);
    *out++ = QLatin1Char(digits[byte & 0x0F]);
  }
  return text;
}

QString Address(std::uint64_t address) {
  return QStringLiteral("0x%1")
      .arg(address, 4, 16, QLatin1Char('0'))
      .toUpper()
      .replace(QLatin1String("0X"), QLatin1String("0x"));
}

int Nibble(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The list's image and each item's size in one pass, without a string per
// item; false at an item that is not hex (ListImage then says which).
bool ReadList(const QListWidget& list, TBinImage& image, std::vector<std::uint8_t>& sizes) {
  sizes.resize(static_cast<std::size_t>(list.count()));
  image.clear();
  image.reserve(sizes.size() * 8);
  for (int row = 0; row < list.count(); ++row) {
    const QString text = list.item(row)->text();
    const auto length = text.size();
    const std::uint8_t size = length == 16 ? 8 : length == 8 ? 4 : 0;
    sizes[static_cast<std::size_t>(row)] = size;
    const char16_t* chars = reinterpret_cast<const char16_t*>(text.utf16());
    for (std::size_t at = 0; at < size; ++at) {
      const int high = Nibble(chars[2 * at]);
      const int low = Nibble(chars[2 * at + 1]);
      if (high < 0 || low < 0) return false;
      image.push_back(static_cast<std::uint8_t>(high << 4 | low));
    }
  }
  return true;
}

// The list's items as Qt draws them, with the read-back's background on the marked ones.
class TMarkDelegate final : public QStyledItemDelegate {
public:
  TMarkDelegate(const TReadBack& readBack, QObject* parent)
      : QStyledItemDelegate(parent), readBack_(readBack) {}

protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    if (readBack_.Marked(index.row())) option->backgroundBrush = QBrush(kDiffers);
  }

private:
  const TReadBack& readBack_;
};

} // namespace

TReadBackResult CompareReadBack(std::span<const std::uint8_t> itemSizes,
                                std::span<const std::uint8_t> expected,
                                std::span<const std::uint8_t> read, std::uint64_t chipSize,
                                bool fourBit) {
  const std::uint8_t mask = fourBit ? 0x0F : 0xFF;
  TReadBackResult result;
  std::size_t offset = 0;
  for (std::size_t row = 0; row < itemSizes.size(); ++row) {
    const std::size_t size = itemSizes[row];
    const std::size_t end = offset + size;
    bool same = end <= read.size();
    for (std::size_t at = offset; same && at < end; ++at)
      same = ((expected[at] ^ read[at]) & mask) == 0;
    if (!same) {
      result.differing.push_back(static_cast<int>(row));
      result.offsets.push_back(offset);
    }
    offset = end;
  }

  if (result.differing.empty()) {
    result.status = QStringLiteral("leitura igual");
  } else {
    const auto count = result.differing.size();
    result.status =
        QStringLiteral("leitura: %1 %2 (primeiro: item %3)")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("item difere") : QStringLiteral("itens diferem"))
            .arg(result.differing.front() + 1);
  }
  // Past the list lies the chip's blank padding: a byte there that is not
  // blank was burnt by something else.
  if (chipSize > 0) {
    const std::size_t end = std::min<std::size_t>(read.size(), expected.size());
    std::size_t first = end;
    std::size_t count = 0;
    for (std::size_t at = offset; at < end; ++at) {
      if (((expected[at] ^ read[at]) & mask) != 0) {
        if (count++ == 0) first = at;
      }
    }
    if (count > 0)
      result.status += QStringLiteral("; %1 %2 depois da lista (primeiro em %3)")
                           .arg(Grouped(count),
                                count == 1 ? QStringLiteral("byte não branco")
                                           : QStringLiteral("bytes não brancos"),
                                Address(first));
  }
  if (read.size() != expected.size()) {
    result.status += QStringLiteral("; a leitura tem %1 bytes, a imagem %2")
                         .arg(Grouped(read.size()), Grouped(expected.size()));
  }
  return result;
}

TReadBack::TReadBack(TListWorkbench& workbench, TChipChoice& chip, TDialogs& dialogs)
    : QObject(&workbench), workbench_(workbench), chip_(chip), dialogs_(dialogs) {
  workbench_.AddSeparator();
  compare_ = workbench_.AddAction(QStringLiteral("Comparar com leitura..."),
                                  {QKeySequence(Qt::CTRL | Qt::Key_K)}, Qt::WindowShortcut,
                                  [this] { Compare(); });
  next_ = workbench_.AddAction(QStringLiteral("Próxima diferença"), {QKeySequence(Qt::Key_F8)},
                               Qt::WindowShortcut, [this] { Next(); });
  previous_ = workbench_.AddAction(QStringLiteral("Diferença anterior"),
                                   {QKeySequence(Qt::SHIFT | Qt::Key_F8)}, Qt::WindowShortcut,
                                   [this] { Previous(); });
  clear_ =
      workbench_.AddAction(QStringLiteral("Limpar marcas da leitura"),
                           {QKeySequence(Qt::Key_Escape)}, Qt::WidgetShortcut, [this] { Clear(); });
  workbench_.List()->setItemDelegate(new TMarkDelegate(*this, this));
  workbench_.AddItemTips([this](int row) { return ReadFor(row); });
  // The marks belong to the list as it was compared: any change takes them away.
  connect(&workbench_, &TListWorkbench::itemsChanged, this, [this] {
    workbench_.Guard([this] {
      Clear();
      UpdateActions();
    });
  });
  UpdateActions();
}

void TReadBack::UpdateActions() {
  compare_->setEnabled(workbench_.List()->count() > 0);
  next_->setEnabled(!marks_.empty());
  previous_->setEnabled(!marks_.empty());
  clear_->setEnabled(compared_); // "leitura igual" too goes with Esc
}

void TReadBack::Compare() {
  if (workbench_.List()->count() == 0) return;
  const std::optional<QString> path = dialogs_.ExecuteOpenReadBack();
  if (path) CompareWith(*path);
}

void TReadBack::CompareWith(const QString& path) {
  QListWidget& list = *workbench_.List();
  const QString shown = QDir::toNativeSeparators(path);
  const QString nothing = QStringLiteral("Nada foi comparado.\r");
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    dialogs_.ShowMessage(nothing + QStringLiteral("Não foi possível ler o arquivo %1").arg(shown));
    return;
  }
  if (file.size() > kMaxImportBytes) {
    dialogs_.ShowMessage(nothing + QStringLiteral("%1 tem mais de 16 MiB.").arg(shown));
    return;
  }
  const QByteArray data = file.read(kMaxImportBytes + 1);
  if (file.error() != QFileDevice::NoError || data.size() > kMaxImportBytes) {
    dialogs_.ShowMessage(nothing + QStringLiteral("Não foi possível ler o arquivo %1").arg(shown));
    return;
  }
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                            static_cast<std::size_t>(data.size()));
  // A .BIN is raw whatever its first bytes; other names by their content.
  const formats::TFormat format = path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)
                                      ? formats::TFormat::fmBin
                                      : formats::DetectFormat(bytes);
  formats::TReadOptions options;
  options.offset = 0; // the chip's address 0 is the list's first byte
  if (chip_.Device() != nullptr) options.fill = chip_.Blank();
  options.limit = static_cast<std::uint64_t>(kMaxImportBytes);
  formats::TReadResult read = formats::ReadImage(bytes, format, options);
  if (!read.ok) {
    const QString where = read.line > 0 ? QStringLiteral("%1:%2: ").arg(shown).arg(read.line)
                                        : shown + QStringLiteral(": ");
    dialogs_.ShowMessage(nothing + where + QString::fromStdString(read.error));
    return;
  }

  TBinImage expected;
  std::vector<std::uint8_t> sizes;
  if (!ReadList(list, expected, sizes)) expected = ListImage(list); // throws, as Generate
  PadToChip(expected, chip_);
  TReadBackResult result = CompareReadBack(
      sizes, expected, read.image, chip_.Device() ? chip_.Size() : 0, chip_.FourBit());

  Clear();
  compared_ = true;
  marks_ = std::move(result.differing);
  offsets_ = std::move(result.offsets);
  sizes_.resize(marks_.size());
  for (std::size_t i = 0; i < marks_.size(); ++i)
    sizes_[i] = sizes[static_cast<std::size_t>(marks_[i])];
  read_ = std::move(read.image);
  list.viewport()->update();
  workbench_.SetStatusPart(kStatusKey, result.status);
  UpdateActions();
  if (!marks_.empty()) Select(0);
}

bool TReadBack::Marked(int row) const {
  return std::binary_search(marks_.begin(), marks_.end(), row);
}

QString TReadBack::ReadFor(int row) const {
  const auto mark = std::lower_bound(marks_.begin(), marks_.end(), row);
  if (mark == marks_.end() || *mark != row) return {};
  const auto i = static_cast<std::size_t>(mark - marks_.begin());
  const std::uint64_t offset = offsets_[i];
  const std::uint64_t end = offset + sizes_[i];
  const std::uint64_t got =
      read_.size() > offset ? std::min<std::uint64_t>(end, read_.size()) - offset : 0;
  if (got == 0) return QStringLiteral("Lido: nada (a leitura acaba antes)");
  QString tip = ReadTip(std::span<const std::uint8_t>(read_).subspan(offset, got));
  if (got < sizes_[i]) tip += QStringLiteral(" (a leitura acaba aqui)");
  return tip;
}

void TReadBack::Clear() {
  if (!std::exchange(compared_, false)) return;
  marks_.clear();
  offsets_.clear();
  sizes_.clear();
  read_ = {};
  workbench_.List()->viewport()->update();
  workbench_.SetStatusPart(kStatusKey, QString());
  UpdateActions();
}

// After and before the selected item, as "find next" goes from the cursor.
void TReadBack::Next() {
  if (marks_.empty()) return;
  const auto after = std::upper_bound(marks_.begin(), marks_.end(), workbench_.SelectedRow());
  Select(after == marks_.end() ? 0 : static_cast<int>(after - marks_.begin()));
}

void TReadBack::Previous() {
  if (marks_.empty()) return;
  const auto before = std::lower_bound(marks_.begin(), marks_.end(), workbench_.SelectedRow());
  Select(before == marks_.begin() ? MarkCount() - 1
                                  : static_cast<int>(before - marks_.begin()) - 1);
}

void TReadBack::Select(int mark) {
  QListWidget& list = *workbench_.List();
  const int row = marks_[static_cast<std::size_t>(mark)];
  list.setCurrentRow(row);
  list.scrollToItem(list.item(row));
}
