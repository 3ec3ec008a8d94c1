#include "ui/chipchoice.h"

#include <QListWidget>

using namespace prombin;

bool TChipChoice::FourBit() const { return device_ != nullptr && catalogue::IsFourBit(*device_); }

std::uint64_t TChipChoice::Size() const {
  return device_ != nullptr ? catalogue::ImageBytes(*device_) : 0;
}

void TChipChoice::Choose(const catalogue::TDevice* device) {
  const std::optional<std::uint8_t> blank =
      device != nullptr ? catalogue::BlankByte(*device) : std::nullopt;
  if (device == device_ && blank == blank_) return;
  device_ = device;
  blank_ = blank;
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
