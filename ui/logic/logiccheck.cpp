#include "ui/logic/logiccheck.h"

#include "catalogue/catalogue.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <utility>

using namespace prombin;

namespace {


QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A CHIP line must name the part chosen in the chip row: that is the chip the list is for.
// wanted: the part named, when no chip is chosen and the catalogue knows it.
std::optional<logic::TFault> ChipLineFault(const logic::TChipLine& line,
                                           const std::optional<logic::TChipShape>& chip,
                                           const catalogue::TDevice*& wanted) {
  const std::string_view part = line.part;
  logic::TFault fault{line.line, line.column, {}};
  const catalogue::TMatch named = catalogue::FindDevice(part);
  const QString shown = FromUtf8(part);
  if (!named) {
    fault.message = "chip desconhecido: " + std::string(part);
  } else if (!chip) {
    wanted = named.device;
    fault.message =
        QStringLiteral("o %1 não é o chip escolhido (nenhum); escolha-o na linha do chip")
            .arg(shown)
            .toStdString();
  } else if (catalogue::FindDevice(chip->part).device != named.device) {
    fault.message = QStringLiteral("o chip escolhido é o %1, não o %2")
                        .arg(FromUtf8(chip->part), shown)
                        .toStdString();
  } else {
    return std::nullopt;
  }
  return fault;
}

} // namespace

std::optional<logic::TChipShape> ChipShape(const catalogue::TDevice* device,
                                           std::optional<std::uint8_t> blank) {
  if (device == nullptr) return std::nullopt;
  return logic::PartShape(device->part, device->words, static_cast<int>(device->bits), blank);
}

std::optional<logic::TChipShape> LookUpPart(std::string_view part) {
  const catalogue::TMatch match = catalogue::FindDevice(part);
  if (!match) return std::nullopt;
  return ChipShape(match.device, catalogue::BlankByte(*match.device));
}

// $INCLUDE's files, relative to the file that includes them; regular files
// only (a FIFO or a device would hold the read), each up to the library's
// bound for the whole text.
logic::TIncludes IncludesFrom(const std::string& file) {
  logic::TIncludes includes;
  if (file.empty()) return includes;
  includes.file = QDir::cleanPath(QString::fromStdString(file)).toStdString();
  includes.read = [](const std::string& from, const std::string& name) {
    logic::TIncludedFile read;
    const QString path = QDir::cleanPath(
        QFileInfo(QString::fromStdString(from)).dir().filePath(QString::fromStdString(name)));
    read.path = path.toStdString();
    const QFileInfo info(path);
    if (!info.exists()) {
      read.error = "não existe";
    } else if (!info.isFile()) {
      read.error = "não é um arquivo comum";
    } else if (info.size() > (qint64{16} << 20)) {
      read.error = "grande demais";
    } else if (QFile in(path); !in.open(QIODevice::ReadOnly)) {
      read.error = "não se lê: " + in.errorString().toStdString();
    } else {
      const QByteArray bytes = in.readAll();
      read.text.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
      read.ok = true;
    }
    return read;
  };
  return includes;
}

TLogicCheck CheckLogic(std::string_view text, const std::optional<logic::TChipShape>& chip,
                       const std::string& file) {
  TLogicCheck result;
  const logic::TIncludes includes = IncludesFrom(file);
  logic::TReadResult read = logic::ReadLogic(text, chip, LookUpPart, &includes);
  result.faults = std::move(read.faults);
  result.faultCount = read.faultCount;
  result.notes = std::move(read.notes);
  if (read.chipLine) {
    if (auto fault = ChipLineFault(*read.chipLine, chip, result.chipToChoose)) {
      const auto at = std::upper_bound(
          result.faults.begin(), result.faults.end(), *fault,
          [](const logic::TFault& a, const logic::TFault& b) {
            return b.line == 0 || (a.line != 0 && std::pair(a.line, a.column) <
                                                       std::pair(b.line, b.column));
          });
      result.faults.insert(at, std::move(*fault));
      ++result.faultCount;
    }
  }
  if (result.faultCount > result.faults.size()) {
    const std::size_t more = result.faultCount - result.faults.size();
    result.faults.push_back(
        {0, 0, more == 1 ? "e mais 1 falha" : "e mais " + std::to_string(more) + " falhas"});
  }
  if (!result.faults.empty()) return result;
  result.activeLow = std::move(read.activeLow);
  result.logic = std::move(read.logic);
  result.microcode = std::move(read.microcode);
  return result;
}

QString FaultText(const logic::TFault& fault) {
  const QString message = FromUtf8(fault.message);
  if (fault.line == 0) return message;
  const QString place =
      QStringLiteral("linha %1, coluna %2: %3").arg(fault.line).arg(fault.column).arg(message);
  // In a file $INCLUDE brought in: its name first.
  return fault.file.empty() ? place
                            : QStringLiteral("%1, %2").arg(QFileInfo(FromUtf8(fault.file)).fileName(), place);
}

logic::TNames DeclaredNames(std::string_view text, QString* fault) {
  if (fault != nullptr) fault->clear();
  if (logic::LooksLikePla(text)) {
    logic::TReadResult read = logic::ReadPla(text, std::nullopt);
    if (!read.ok && fault != nullptr) *fault = FaultText(read.fault);
    return read.ok ? std::move(read.logic.names) : logic::TNames{};
  }
  logic::TNamesResult read = logic::ReadNames(text);
  if (!read.ok && fault != nullptr) *fault = FaultText(read.fault);
  return read.ok ? std::move(read.names) : logic::TNames{};
}

logic::TStyle StyleOf(std::string_view text) {
  const std::string plain = logic::WithoutComments(text);
  const bool cupl = plain.find_first_of("!&#") != std::string::npos;
  const bool palasm = plain.find_first_of("/*") != std::string::npos;
  return cupl && !palasm ? logic::TStyle::stCupl : logic::TStyle::stPalasm;
}

QStringList ShownDataNames(const logic::TNames& names, const std::vector<bool>& activeLow,
                           int dataBits) {
  QStringList shown;
  for (int bit = 0; bit < dataBits; ++bit) {
    const auto index = static_cast<std::size_t>(bit);
    QString name = index < names.data.size() && !names.data[index].empty()
                       ? FromUtf8(names.data[index])
                       : QStringLiteral("D%1").arg(bit);
    if (index < activeLow.size() && activeLow[index]) name.prepend(QLatin1Char('/'));
    shown << name;
  }
  return shown;
}

QString OpenBitsRefusal(const logic::TLogic& logic, const std::vector<int>& openBits,
                        const QString& chip) {
  QStringList named;
  const QStringList names = ShownDataNames(logic.names, {}, logic.shape.dataBits);
  for (int bit : openBits)
    named << (bit >= 0 && bit < names.size() ? names[bit] : QStringLiteral("D%1").arg(bit));
  const bool one = named.size() == 1;
  const QString bits = one ? QStringLiteral("O bit %1 não tem equação e toma o branco do chip")
                           : QStringLiteral("Os bits %1 não têm equação e tomam o branco do chip");
  QString text = bits.arg(named.join(QStringLiteral(", ")));
  if (chip.isEmpty()) {
    text += QStringLiteral(", mas nenhum chip foi escolhido.\rEscolha o chip na linha do chip "
                           "ou escreva uma equação para cada bit; a lista não foi alterada.");
  } else {
    text += QStringLiteral(", e o valor de branco do %1 não é conhecido.\r"
                           "Escolha 00 ou FF em \"Branco:\"; a lista não foi alterada.")
                .arg(chip);
  }
  return text;
}
