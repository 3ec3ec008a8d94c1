#include "ui/logic/gal/galfit.h"

#include "ui/logic/logiccheck.h"

#include <algorithm>

using namespace prombin;

namespace {

QString Latin(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

// The GAL a source's device line names: GALasm's "GAL22V10", CUPL's "g22v10".
const fusemap::TDevice* SourceDevice(const std::string& name) {
  if (name.empty()) return nullptr;
  if (const fusemap::TDevice* device = fusemap::FindDevice(name)) return device;
  if (name.size() > 1 && (name[0] == 'g' || name[0] == 'G'))
    return fusemap::FindDevice("GAL" + name.substr(1));
  return nullptr;
}

// The pins' names of a fit, index = pin.
std::vector<std::string> PinNames(const fusemap::TFitResult& fit) {
  std::vector<std::string> names(fusemap::kMaxPins + 1);
  for (const auto* rows : {&fit.inputs, &fit.outputs})
    for (const fusemap::TFitRow& row : *rows)
      if (row.pin > 0 && row.pin <= fusemap::kMaxPins) names[static_cast<std::size_t>(row.pin)] = row.name;
  return names;
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QString RoleText(const fusemap::TFitRow& row) {
  QString role = QString::fromUtf8(fusemap::RoleName(row.role).data(),
                                   static_cast<qsizetype>(fusemap::RoleName(row.role).size()));
  if (row.feedback) role += QStringLiteral(", realimentada");
  return role;
}

// Whether a fault of the fit is about this output: the fitter names an
// output "pino 19 (RAMCS)" once it has a pin, else by its name.
bool Names(const std::string& fault, int pin, const std::string& name) {
  const std::string pinned = "pino " + std::to_string(pin);
  const auto starts = [&](const std::string& prefix) {
    return fault.size() > prefix.size() && fault.compare(0, prefix.size(), prefix) == 0 &&
           (fault[prefix.size()] == ':' || fault[prefix.size()] == ' ');
  };
  return (pin > 0 && (starts(pinned + " (" + name + ")") || starts(pinned))) ||
         (!name.empty() && starts(name)) ||
         (!name.empty() && fault.compare(0, 5, "pino ") == 0 &&
          fault.find(" (" + name + "):") != std::string::npos);
}

// The report: the fit's output rows, then the source's outputs it gave no
// pin; each fault beside the output it names.
void MakeRows(const fusemap::TFitSource& source, TGalReading& reading) {
  const fusemap::TFitResult& fit = reading.fit;
  std::vector<bool> told(fit.faults.size(), false);
  const auto faultsOf = [&](int pin, const std::string& name, const std::string& own) {
    QStringList faults;
    if (!own.empty()) faults << Utf8(own);
    for (std::size_t f = 0; f < fit.faults.size(); ++f) {
      if (told[f] || !Names(fit.faults[f], pin, name)) continue;
      told[f] = true;
      faults << Utf8(fit.faults[f]);
    }
    return faults.join(QStringLiteral("; "));
  };
  std::vector<std::string> placed;
  for (const fusemap::TFitRow& row : fit.outputs) {
    placed.push_back(row.name);
    reading.rows.push_back({row.pin, Utf8(row.name),
                            QStringLiteral("%1 de %2").arg(row.termsUsed).arg(row.termsAvailable),
                            row.activeHigh ? QStringLiteral("ativa alta") : QStringLiteral("ativa baixa"),
                            RoleText(row), faultsOf(row.pin, row.name, row.fault)});
  }
  const logic::TLogic& logic = source.logic;
  for (int bit = 0; bit < logic.shape.dataBits && static_cast<std::size_t>(bit) < logic.names.data.size(); ++bit) {
    const std::string& name = logic.names.data[static_cast<std::size_t>(bit)];
    if (std::find(placed.begin(), placed.end(), name) != placed.end()) continue;
    int pin = 0;
    for (const fusemap::TPinName& given : source.pins)
      if (given.name == name) pin = given.pin;
    const QString faults = faultsOf(pin, name, {});
    if (!fit.fits || !faults.isEmpty()) reading.rows.push_back({pin, Utf8(name), {}, {}, {}, faults});
  }
  for (std::size_t f = 0; f < fit.faults.size(); ++f)
    if (!told[f]) reading.otherFaults << Utf8(fit.faults[f]);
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
  MakeRows(source.source, reading);
  const fusemap::TDevice* named = SourceDevice(source.source.device);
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
