#include "ui/logic/gal/jedopen.h"

#include "ui/logic/logiccheck.h"

#include <QFileInfo>

using namespace prombin;

namespace {

QString Latin(std::string_view text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

bool IsJedecFile(const QString& path, std::string_view start) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  return suffix == QLatin1String("jed") || suffix == QLatin1String("gdj") ||
         (!start.empty() && start.front() == '\x02');
}

TJedOpening OpenJedec(std::string_view bytes, std::string_view part, fusemap::TSourceStyle style) {
  TJedOpening opening;
  const fusemap::TReadResult read = fusemap::ReadJedec(bytes);
  if (!read.ok) {
    opening.fault = FaultText(read.fault);
    return opening;
  }
  for (const fusemap::TFault& note : read.notes) opening.notes << FaultText(note);
  const fusemap::TDeviceChoice choice = fusemap::ChooseDevice(read.map, part);
  if (choice.device == nullptr) {
    opening.fault = QString::fromStdString(choice.fault);
    if (part.empty())
      for (const fusemap::TDevice* device : fusemap::DevicesWithFuses(static_cast<int>(read.map.fuses.size())))
        opening.candidates << Latin(device->name);
    if (opening.candidates.size() < 2) opening.candidates.clear();
    return opening;
  }
  const fusemap::TDecodeResult decoded = fusemap::Decode(read.map, *choice.device);
  if (!decoded.ok) {
    opening.fault = QString::fromStdString(decoded.fault);
    return opening;
  }
  for (const fusemap::TFault& note : decoded.decoded.notes) opening.notes << FaultText(note);
  opening.ok = true;
  opening.device = choice.device;
  opening.mode = decoded.decoded.mode;
  opening.source = fusemap::WriteSource(decoded.decoded, style);
  const fusemap::TImageOfMap image = fusemap::ImageOfMap(decoded.decoded);
  if (image.ok) {
    opening.image = image.image;
  } else {
    opening.noImage = QString::fromStdString(image.fault);
  }
  for (const std::string& note : image.notes) opening.notes << QString::fromStdString(note);
  return opening;
}
