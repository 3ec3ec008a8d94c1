#include "lines/valueline.h"

#include "core/hexdigit.h"

#include <algorithm>

namespace prombin::lines {

namespace {

// '\r' is among them so that files written on Windows read the same.
constexpr bool IsBlank(char c) noexcept {
  return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string HexByte(unsigned char byte) {
  return {'0', 'x', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
}

} // namespace

TValueLine ParseValueLine(std::string_view line, TTargetDevice target) noexcept {
  std::size_t first = 0;
  while (first < line.size() && IsBlank(line[first])) ++first;
  std::size_t last = line.size();
  while (last > first && IsBlank(line[last - 1])) --last;

  TValueLine parsed;
  parsed.value = line.substr(first, last - first);
  if (parsed.value.empty() || parsed.value.front() == '#') return parsed;

  for (std::size_t i = 0; i < parsed.value.size(); ++i) {
    if (HexDigitValue(parsed.value[i]) < 0) {
      parsed.kind = TLineKind::lkFault;
      parsed.fault = TFault::fBadChar;
      parsed.column = first + i + 1;
      parsed.badByte = static_cast<unsigned char>(parsed.value[i]);
      return parsed;
    }
  }
  const std::size_t digits = parsed.value.size();
  const bool fits = digits == 8 || (digits == 16 && target == TTargetDevice::td8Bits);
  parsed.kind = fits ? TLineKind::lkValue : TLineKind::lkFault;
  parsed.fault = fits ? TFault::fNone : TFault::fBadLength;
  return parsed;
}

std::string DescribeFault(const TValueLine& line, TTargetDevice target, std::string_view fourBits) {
  if (line.fault == TFault::fBadChar) {
    const std::string where = " na coluna " + std::to_string(line.column);
    const unsigned char c = line.badByte;
    if (IsBlank(static_cast<char>(c))) return "espaço em branco dentro do valor" + where;
    const std::string shown =
        c > 0x20 && c < 0x7F ? "'" + std::string(1, static_cast<char>(c)) + "'" : HexByte(c);
    return "caractere inválido " + shown + where + "; só valem 0-9 e A-F";
  }
  const std::string count = "valor com " + std::to_string(line.value.size()) + " dígitos";
  if (target == TTargetDevice::td4Bits) {
    return count + "; com " + std::string(fourBits) + " são esperados 8";
  }
  return count + "; são esperados 8 (ou 16 já expandidos)";
}

std::string ItemFor(std::string_view value, TTargetDevice target, TConversionMode mode) {
  std::string item(value);
  for (char& c : item) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (target == TTargetDevice::td8Bits && IsComplete(item, 8)) {
    return ExpandEntry(item, mode);
  }
  return item;
}

std::size_t EncodeExpandedValue(std::string_view value, TTargetDevice target,
                                TConversionMode mode, std::uint8_t* out) {
  const TBinImage bytes = EncodeItem(ItemFor(value, target, mode));
  std::copy(bytes.begin(), bytes.end(), out);
  return bytes.size();
}

TValueItems ReadValueItems(std::string_view text, TTargetDevice target, TConversionMode mode,
                           std::size_t shownFaults, std::string_view fourBits) {
  TValueItems result;
  const auto onLine = [&](const TValueLine& parsed, std::size_t number) {
    if (parsed.kind == TLineKind::lkValue) {
      if (result.faultCount == 0) result.items.push_back(ItemFor(parsed.value, target, mode));
    } else if (parsed.kind == TLineKind::lkFault) {
      if (++result.faultCount == 1) result.items = {};
      if (result.faults.size() < shownFaults) {
        result.faults.push_back({number, DescribeFault(parsed, target, fourBits)});
      }
    }
  };
  ForEachValueLine(text, target, onLine);
  return result;
}

} // namespace prombin::lines
