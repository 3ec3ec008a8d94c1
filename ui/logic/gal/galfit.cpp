#include "ui/logic/gal/galfit.h"

#include "catalogue/catalogue.h"
#include "ui/logic/logiccheck.h"

#include <bit>

using namespace prombin;

namespace {

QString Latin(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// A CHIP line's part as prombin-cli reads it: its words a power of two.
std::optional<logic::TChipShape> LookUpPart(std::string_view part) {
  const catalogue::TDevice* device = catalogue::FindDevice(part).device;
  if (device == nullptr || !std::has_single_bit(catalogue::ImageBytes(*device))) return std::nullopt;
  logic::TChipShape shape;
  shape.part = std::string(device->part);
  shape.addressLines = std::countr_zero(catalogue::ImageBytes(*device));
  shape.dataBits = static_cast<int>(device->bits);
  shape.blank = catalogue::BlankByte(*device);
  return shape;
}

// The pins' names of a fit, index = pin.
std::vector<std::string> PinNames(const fusemap::TFitResult& fit) {
  std::vector<std::string> names(fusemap::kMaxPins + 1);
  for (const auto* rows : {&fit.inputs, &fit.outputs})
    for (const fusemap::TFitRow& row : *rows)
      if (row.pin > 0 && row.pin <= fusemap::kMaxPins) names[static_cast<std::size_t>(row.pin)] = row.name;
  return names;
}

} // namespace

std::string JedecOf(const fusemap::TFitResult& fit) {
  if (!fit.fits || fit.device == nullptr) return {};
  return fusemap::WriteJedec(fit.fuses, *fit.device, fit.write);
}

TGalReading FitText(std::string_view text, const std::string& part, const std::atomic<bool>* cancel) {
  TGalReading reading;
  fusemap::TFitSourceResult source = fusemap::ReadFitSource(text, std::nullopt, &LookUpPart);
  if (!source.ok) {
    reading.fault = FaultText(source.faults.empty() ? source.fault : source.faults.front());
    return reading;
  }
  reading.read = true;
  fusemap::TFitOptions options;
  options.part = part;
  options.cancel = cancel;
  reading.fit = fusemap::FitSource(source.source, options);
  if (cancel != nullptr && cancel->load()) return reading;
  const fusemap::TDevice* named = source.source.device.empty()
                                      ? nullptr
                                      : fusemap::FindDevice(source.source.device);
  if (named != nullptr && named != fusemap::FindDevice(part)) reading.sourceDevice = Latin(named->name);
  if (!reading.fit.fits || reading.fit.device == nullptr) return reading;
  reading.jedec = JedecOf(reading.fit);
  if (const fusemap::TLayout* layout = fusemap::LayoutOf(*reading.fit.device, reading.fit.mode))
    reading.grid = std::make_shared<const TFuseGridModel>(
        MakeFuseGrid(*reading.fit.device, *layout, reading.fit.fuses, PinNames(reading.fit)));
  return reading;
}

QStringList GalPartNames() {
  QStringList names;
  for (const fusemap::TDevice& device : fusemap::Devices()) {
    if (device.family == fusemap::TFamily::fmPal) continue;
    for (const QString& name : [&] {
           QStringList all{Latin(device.name)};
           for (const std::string_view alias : device.aliases) all << Latin(alias);
           return all;
         }())
      if (!names.contains(name)) names << name;
  }
  return names;
}
