#include "ui/logic/logiccheck.h"

#include "catalogue/catalogue.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <utility>

using namespace prombin;

namespace {

bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }
bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::optional<logic::TChipShape> LookUp(std::string_view part) {
  const catalogue::TMatch match = catalogue::FindDevice(part);
  if (!match) return std::nullopt;
  return ChipShape(match.device, catalogue::BlankByte(*match.device));
}

// The text with its comments blanked (';' to the end of the line, "/* */"), lines kept.
std::string WithoutComments(std::string_view text) {
  std::string out(text);
  bool block = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (block) {
      if (out[i] == '*' && i + 1 < out.size() && out[i + 1] == '/') {
        out[i] = out[i + 1] = ' ';
        ++i;
        block = false;
      } else if (out[i] != '\n') {
        out[i] = ' ';
      }
    } else if (out[i] == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      out[i] = out[i + 1] = ' ';
      ++i;
      block = true;
    } else if (out[i] == ';') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    }
  }
  return out;
}

// Calls visit(line number, line) for each line, from 1.
template <class Visit> void ForEachLine(std::string_view text, Visit&& visit) {
  std::size_t number = 1;
  std::size_t at = 0;
  while (at <= text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    visit(number++, text.substr(at, end - at));
    at = end + 1;
  }
}

std::size_t SkipBlanks(std::string_view line, std::size_t at) {
  while (at < line.size() && Blank(line[at])) ++at;
  return at;
}

std::size_t NameEnd(std::string_view line, std::size_t at) {
  while (at < line.size() && NameChar(line[at])) ++at;
  return at;
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Where the CHIP line names part: the part's line and column, or 0, 0.
logic::TFault ChipLineAt(std::string_view text, std::string_view part) {
  logic::TFault at;
  const std::string plain = WithoutComments(text);
  ForEachLine(plain, [&](std::size_t number, std::string_view line) {
    if (at.line != 0) return;
    std::size_t i = SkipBlanks(line, 0);
    const std::size_t keyword = NameEnd(line, i);
    if (!SameLetters(line.substr(i, keyword - i), "CHIP")) return;
    i = SkipBlanks(line, keyword);
    if (line.substr(i, part.size()) != part) return;
    at.line = number;
    at.column = i + 1;
  });
  return at;
}

// A CHIP line must name the part chosen in the chip row: that is the chip the list is for.
std::optional<logic::TFault> ChipLineFault(std::string_view text, std::string_view part,
                                           const std::optional<logic::TChipShape>& chip) {
  logic::TFault fault = ChipLineAt(text, part);
  const catalogue::TMatch named = catalogue::FindDevice(part);
  const QString shown = FromUtf8(part);
  if (!named) {
    fault.message = "chip desconhecido: " + std::string(part);
  } else if (!chip) {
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
  logic::TChipShape shape;
  shape.part = std::string(device->part);
  // Words not a power of two would need a line more; the library refuses what it cannot hold.
  shape.addressLines = device->words <= 1 ? 0 : std::bit_width(device->words - 1);
  shape.dataBits = catalogue::IsFourBit(*device) ? 4 : 8;
  shape.blank = blank;
  return shape;
}

TLogicCheck CheckLogic(std::string_view text, const std::optional<logic::TChipShape>& chip) {
  TLogicCheck result;
  // Read for its CHIP line only when it can have one: a second parse of the text.
  const auto chipWord =
      std::search(text.begin(), text.end(), "CHIP", "CHIP" + 4,
                  [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  if (chipWord != text.end() && !logic::LooksLikePla(text)) {
    const logic::TNamesResult declared = logic::ReadNames(text);
    if (declared.ok && !declared.chip.empty()) {
      if (auto fault = ChipLineFault(text, declared.chip, chip))
        result.faults.push_back(std::move(*fault));
    }
  }
  logic::TReadResult read = logic::ReadLogic(text, chip, LookUp);
  if (!read.ok) {
    result.faults.push_back(std::move(read.fault));
    std::stable_sort(result.faults.begin(), result.faults.end(),
                     [](const logic::TFault& a, const logic::TFault& b) {
                       return std::pair(a.line, a.column) < std::pair(b.line, b.column);
                     });
  }
  if (!result.faults.empty()) return result;
  result.activeLow = read.logic.fromPla ? std::vector<bool>(read.logic.bits.size(), false)
                                        : ActiveLowOutputs(text, read.logic.names);
  result.logic = std::move(read.logic);
  return result;
}

QString FaultText(const logic::TFault& fault) {
  const QString message = FromUtf8(fault.message);
  if (fault.line == 0) return message;
  return QStringLiteral("linha %1, coluna %2: %3").arg(fault.line).arg(fault.column).arg(message);
}

std::vector<bool> ActiveLowOutputs(std::string_view text, const logic::TNames& names) {
  std::vector<bool> low(names.data.size(), false);
  const std::string plain = WithoutComments(text);
  ForEachLine(plain, [&](std::size_t, std::string_view line) {
    std::size_t i = SkipBlanks(line, 0);
    if (i >= line.size() || (line[i] != '/' && line[i] != '!')) return;
    i = SkipBlanks(line, i + 1);
    const std::size_t end = NameEnd(line, i);
    const std::string_view name = line.substr(i, end - i);
    const std::size_t equals = SkipBlanks(line, end);
    if (name.empty() || equals >= line.size() || line[equals] != '=') return;
    const auto bit = std::find(names.data.begin(), names.data.end(), name);
    if (bit != names.data.end()) low[static_cast<std::size_t>(bit - names.data.begin())] = true;
  });
  return low;
}

logic::TNames DeclaredNames(std::string_view text) {
  if (logic::LooksLikePla(text)) {
    logic::TReadResult read = logic::ReadPla(text, std::nullopt);
    return read.ok ? std::move(read.logic.names) : logic::TNames{};
  }
  logic::TNamesResult read = logic::ReadNames(text);
  return read.ok ? std::move(read.names) : logic::TNames{};
}

logic::TStyle StyleOf(std::string_view text) {
  const std::string plain = WithoutComments(text);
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
