#include "ui/chip/chipchoice.h"

#include <QListWidget>

using namespace prombin;

bool TChipChoice::FourBit() const { return device_ != nullptr && catalogue::IsFourBit(*device_); }

std::uint64_t TChipChoice::Size() const {
  return device_ != nullptr ? catalogue::ImageBytes(*device_) : 0;
}

void TChipChoice::Choose(const catalogue::TDevice* device) {
  // The part already chosen keeps the blank byte the user may have set for it.
  if (device == device_) return;
  device_ = device;
  blank_ = device != nullptr ? catalogue::BlankByte(*device) : std::nullopt;
  Q_EMIT changed();
}

void TChipChoice::SetBlank(std::optional<std::uint8_t> blank) {
  if (blank == blank_) return;
  blank_ = blank;
  Q_EMIT changed();
}

TBinImage ListImage(const QListWidget& list) {
  TItemList items;
  items.reserve(static_cast<std::size_t>(list.count()));
  for (int row = 0; row < list.count(); ++row) items.push_back(list.item(row)->text().toStdString());
  return BuildBinImage(items);
}

void PadToChip(TBinImage& image, const TChipChoice& chip) {
  if (chip.Device() == nullptr || !chip.Blank() || image.size() >= chip.Size()) return;
  image.resize(static_cast<std::size_t>(chip.Size()), *chip.Blank());
}

std::uint64_t ListImageSize(const QListWidget& list) {
  std::uint64_t size = 0;
  for (int row = 0; row < list.count(); ++row) {
    const auto length = list.item(row)->text().size();
    size += length == 16 ? 8 : length == 8 ? 4 : 0;
  }
  return size;
}

QString ChipName(const TChipChoice& chip) {
  if (chip.Device() == nullptr) return {};
  const std::string_view part = chip.Device()->part;
  return QString::fromLatin1(part.data(), static_cast<qsizetype>(part.size()));
}

QString ChipRefusal(std::uint64_t size, const TChipChoice& chip) {
  if (chip.Device() == nullptr) return {};
  if (size > chip.Size()) {
    return QStringLiteral("A imagem tem %1 bytes e o %2 guarda %3 bytes.\r"
                          "Nenhum arquivo foi gravado.")
        .arg(size)
        .arg(ChipName(chip))
        .arg(chip.Size());
  }
  if (!chip.Blank()) {
    // Padding with a guessed value may burn fuses that cannot be unburnt.
    return QStringLiteral("O valor de branco do %1 não é conhecido.\r"
                          "Escolha 00 ou FF em \"Branco:\"; nenhum arquivo foi gravado.")
        .arg(ChipName(chip));
  }
  return {};
}

TBinImage ChipImage(const QListWidget& list, const TChipChoice& chip) {
  TBinImage image = ListImage(list);
  PadToChip(image, chip);
  return image;
}
