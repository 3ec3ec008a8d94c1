#include "lines/textbytes.h"

#include <algorithm>
#include <cstdint>

namespace prombin::lines {

namespace {

constexpr const char* kSaveAsUtf8 = "; salve-o como UTF-8";

void AppendUtf8(std::uint32_t code, std::string& text) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | code >> 6);
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | code >> 12);
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | code >> 18);
    text += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    text += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

TTextBytes Fault(std::string fault) { return {false, {}, std::move(fault)}; }

// bytes after the byte order mark, two a unit.
TTextBytes FromUtf16(std::string_view bytes, bool bigEndian) {
  const char* kind = bigEndian ? "UTF-16 BE" : "UTF-16 LE";
  if (bytes.size() % 2 != 0) {
    return Fault(std::string("é um texto ") + kind + " cortado (um número ímpar de bytes)");
  }
  const auto unit = [&](std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const auto second = static_cast<unsigned char>(bytes[at + 1]);
    return static_cast<std::uint32_t>(bigEndian ? first << 8 | second : second << 8 | first);
  };
  TTextBytes result;
  result.text.reserve(bytes.size() / 2);
  for (std::size_t at = 0; at < bytes.size(); at += 2) {
    std::uint32_t code = unit(at);
    if (code >= 0xD800 && code < 0xDC00 && at + 2 < bytes.size() && unit(at + 2) >= 0xDC00 &&
        unit(at + 2) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(at + 2) - 0xDC00);
      at += 2;
    } else if (code >= 0xD800 && code < 0xE000) {
      return Fault(std::string("é um texto ") + kind + " inválido (um substituto sem par no byte " +
                   std::to_string(at + 2) + ")");
    }
    if (code == 0) {
      return Fault(std::string("é um texto ") + kind + " com um caractere nulo: não é um texto");
    }
    AppendUtf8(code, result.text);
  }
  result.ok = true;
  return result;
}

} // namespace

TTextBytes TextFromBytes(std::string_view bytes) {
  if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4) ||
      bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) {
    return Fault(std::string("é um texto UTF-32") + kSaveAsUtf8);
  }
  if (bytes.substr(0, 2) == "\xFF\xFE") return FromUtf16(bytes.substr(2), false);
  if (bytes.substr(0, 2) == "\xFE\xFF") return FromUtf16(bytes.substr(2), true);
  const std::size_t nul = bytes.find('\0');
  if (nul == std::string_view::npos) return {true, std::string(bytes), {}};
  // Text in UTF-16 without a mark: ASCII characters each with a NUL beside them.
  std::size_t lowNuls = 0;
  std::size_t highNuls = 0;
  const std::size_t probe = std::min<std::size_t>(bytes.size() & ~std::size_t{1}, 256);
  for (std::size_t at = 0; at < probe; at += 2) {
    if (bytes[at] == '\0' && bytes[at + 1] != '\0') ++highNuls;
    if (bytes[at] != '\0' && bytes[at + 1] == '\0') ++lowNuls;
  }
  if (probe >= 4 && (lowNuls == probe / 2 || highNuls == probe / 2)) {
    return Fault(std::string("parece um texto UTF-16 sem a marca de ordem dos bytes (BOM)") +
                 kSaveAsUtf8 + " (ou UTF-16 com a marca)");
  }
  std::size_t line = 1;
  for (std::size_t at = 0; at < nul; ++at) line += bytes[at] == '\n' ? 1 : 0;
  return Fault("tem um byte 0x00 na linha " + std::to_string(line) +
               ": não é um texto (uma imagem binária?)");
}

} // namespace prombin::lines
