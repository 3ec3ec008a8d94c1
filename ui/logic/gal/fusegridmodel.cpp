#include "ui/logic/gal/fusegridmodel.h"

using namespace prombin;
using fusemap::TBlockKind;

namespace {

bool FuseOn(std::span<const std::uint8_t> fuses, int n) {
  return n >= 0 && static_cast<std::size_t>(n) < fuses.size() && fuses[static_cast<std::size_t>(n)] != 0;
}

// Whether the block's first row is its output enable: in registered mode a
// GAL's combinational OLMC (AC1 = 1) takes one, as every tristate block does.
bool FirstRowEnables(const fusemap::TDevice& device, const fusemap::TBlock& block,
                     std::span<const std::uint8_t> fuses) {
  switch (block.kind) {
  case TBlockKind::bkTristate:
  case TBlockKind::bkV10: return true;
  case TBlockKind::bkRegistered:
    return device.family == fusemap::TFamily::fmGalV8 && FuseOn(fuses, device.ac1Base + block.olmc);
  case TBlockKind::bkAlwaysOn:
  case TBlockKind::bkInputOnly: return false;
  }
  return false;
}

QString NameOf(const std::vector<std::string>& names, int pin) {
  if (pin <= 0 || static_cast<std::size_t>(pin) >= names.size()) return {};
  return QString::fromStdString(names[static_cast<std::size_t>(pin)]);
}

} // namespace

TFuseGridModel MakeFuseGrid(const fusemap::TDevice& device, const fusemap::TLayout& layout,
                            std::span<const std::uint8_t> fuses,
                            const std::vector<std::string>& names) {
  TFuseGridModel model;
  model.device = QString::fromLatin1(device.name.data(), static_cast<qsizetype>(device.name.size()));
  model.columns = device.columns;
  model.fuses.assign(fuses.begin(), fuses.end());
  model.fuses.resize(static_cast<std::size_t>(device.fuses), 0);
  model.columnInfo.resize(static_cast<std::size_t>(device.columns));
  for (int pin = 1; pin <= device.pins && pin <= fusemap::kMaxPins; ++pin) {
    const int column = layout.column[static_cast<std::size_t>(pin)];
    if (column < 0 || column + 1 >= device.columns) continue;
    const QString name = NameOf(names, pin);
    model.columnInfo[static_cast<std::size_t>(column)] = {pin, false, name};
    model.columnInfo[static_cast<std::size_t>(column) + 1] = {pin, true, name};
  }
  const auto addBlock = [&](int firstRow, int rows, const QString& title, bool enables) {
    for (int r = 0; r < rows; ++r) {
      TFuseGridRow row;
      row.arrayRow = firstRow + r;
      if (r == 0) row.block = title;
      row.enable = enables && r == 0;
      row.disabled = device.ptBase >= 0 && !FuseOn(fuses, device.ptBase + row.arrayRow);
      const int first = row.arrayRow * device.columns;
      for (int c = 0; c + 1 < device.columns && !row.never; c += 2)
        row.never = !FuseOn(fuses, first + c) && !FuseOn(fuses, first + c + 1);
      model.rows.push_back(row);
    }
  };
  if (device.resetRow >= 0) addBlock(device.resetRow, 1, QStringLiteral("AR"), false);
  for (const fusemap::TBlock& block : layout.blocks) {
    const QString name = NameOf(names, block.pin);
    const QString title = name.isEmpty() ? QString::number(block.pin)
                                         : QStringLiteral("%1 %2").arg(block.pin).arg(name);
    addBlock(block.firstRow, block.rows, title, FirstRowEnables(device, block, fuses));
  }
  if (device.presetRow >= 0) addBlock(device.presetRow, 1, QStringLiteral("SP"), false);
  return model;
}
