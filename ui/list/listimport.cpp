#include "ui/list/listimport.h"

#include "lines/dumptext.h"
#include "lines/textbytes.h"
#include "lines/valueline.h"

#include "core/hexdigit.h"

#include "formats/formats.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

using namespace prombin;

namespace {

constexpr std::size_t kShownFaults = 5;

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// The dump text holds one item and its '\n' per line.
void ItemsFromLines(std::string_view text, std::size_t perLine, QStringList& items) {
  items.reserve(static_cast<qsizetype>(text.size() / (perLine + 1)));
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    items.append(QString::fromLatin1(text.data() + at, static_cast<qsizetype>(end - at)));
    at = end + 1;
  }
}

// The items Add would append for the text's values, as lines::ReadValueItems
// reads them, all or nothing. Each item is written from its bytes (the upper-case
// hex of EncodeItem(ItemFor(...)) is the item itself): one string per item, not two.
TReadItems ReadValueLines(std::string_view text, TTargetDevice target, TConversionMode mode,
                          const QString& nothingDone, const QString& noValues) {
  TReadItems result;
  std::vector<lines::TLineFault> faults;
  std::size_t faultCount = 0;
  result.items.reserve(static_cast<qsizetype>(text.size() / 9));
  lines::ForEachValueLine(text, target, [&](const lines::TValueLine& parsed, std::size_t number) {
    if (parsed.kind == lines::TLineKind::lkValue) {
      if (faultCount != 0) return;
      std::uint8_t bytes[8];
      const std::size_t size = lines::EncodeValue(parsed.value, target, mode, bytes);
      QString item(static_cast<qsizetype>(2 * size), Qt::Uninitialized);
      QChar* out = item.data();
      for (std::size_t i = 0; i < size; ++i) {
        *out++ = QLatin1Char(kHexDigits[bytes[i] >> 4]);
        *out++ = QLatin1Char(kHexDigits[bytes[i] & 0x0F]);
      }
      result.items.append(std::move(item));
    } else if (parsed.kind == lines::TLineKind::lkFault) {
      if (++faultCount == 1) result.items = {};
      if (faults.size() < kShownFaults)
        faults.push_back({number, lines::DescribeFault(parsed, target, "o destino de 4 bits")});
    }
  });
  if (faultCount != 0) {
    result.problem = nothingDone + QStringLiteral("\rLinhas com erro:");
    for (const lines::TLineFault& fault : faults) {
      result.problem += QStringLiteral("\rlinha %1: %2")
                            .arg(fault.line)
                            .arg(QString::fromStdString(fault.reason));
    }
    if (faultCount > faults.size()) {
      result.problem +=
          QStringLiteral("\re mais %1 linhas com erro.").arg(faultCount - faults.size());
    }
    return result;
  }
  if (result.items.isEmpty()) {
    result.problem = nothingDone + QLatin1Char('\r') + noValues;
    return result;
  }
  return result;
}

} // namespace

TReadItems ReadPastedItems(std::string_view text, TTargetDevice target, TConversionMode mode) {
  return ReadValueLines(text, target, mode, QStringLiteral("Nada foi colado."),
                        QStringLiteral("A área de transferência não tem valores."));
}

QStringList ImageItems(std::string_view bytes, TTargetDevice target) {
  std::string text;
  lines::AppendDumpText(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), target,
                        text);
  QStringList items;
  ItemsFromLines(text, lines::ItemBytes(target) * 2, items);
  return items;
}

bool IsImageFile(const QString& path, std::string_view bytes) {
  if (path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) return true;
  return std::any_of(bytes.begin(), bytes.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\v' && byte != '\f' &&
            byte != '\r') ||
           byte == 0x7F;
  });
}

namespace {

// The whole file, up to kMaxImportBytes; none, with why, when it cannot be
// read or is larger.
std::optional<QByteArray> ReadWhole(const QString& path, const QString& nothingDone,
                                    QString& problem) {
  const auto unreadable = [&] {
    problem = nothingDone + QStringLiteral("\rNão foi possível ler o arquivo %1").arg(Shown(path));
    return std::nullopt;
  };
  const auto tooBig = [&] {
    problem = nothingDone + QStringLiteral("\r%1 tem mais de 16 MiB.").arg(Shown(path));
    return std::nullopt;
  };
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return unreadable();
  if (file.size() > kMaxImportBytes) return tooBig();
  // A size of 0 says nothing for a pipe or a file of the proc file system: read one byte more.
  QByteArray data = file.read(kMaxImportBytes + 1);
  if (file.error() != QFileDevice::NoError) return unreadable();
  if (data.size() > kMaxImportBytes) return tooBig();
  return data;
}

// Intel HEX or S-records read as the image from the chip's address 0.
formats::TReadResult ReadRecords(std::span<const std::uint8_t> raw, formats::TFormat format,
                                 std::optional<std::uint8_t> fill) {
  formats::TReadOptions options;
  options.offset = 0; // the chip's address 0 is the list's first byte
  options.fill = fill;
  options.limit = static_cast<std::uint64_t>(kMaxImportBytes);
  return formats::ReadImage(raw, format, options);
}

// An image's items under the target, as the dump rules make them.
TReadItems ImageFileItems(const QString& path, std::string_view bytes, TTargetDevice target,
                          const QString& nothingDone, const QString& noValues) {
  TReadItems result;
  const std::size_t perItem = lines::ItemBytes(target);
  if (bytes.size() % perItem != 0) {
    result.problem = nothingDone + QStringLiteral("\r%1 tem %2 bytes, que não formam itens "
                                                  "inteiros de %3 bytes (destino de %4 bits).")
                                       .arg(Shown(path))
                                       .arg(bytes.size())
                                       .arg(perItem)
                                       .arg(target == TTargetDevice::td8Bits ? 8 : 4);
  } else if (bytes.empty()) {
    result.problem = nothingDone + QLatin1Char('\r') + noValues;
  } else {
    result.items = ImageItems(bytes, target);
  }
  return result;
}

} // namespace

TReadItems ReadImportedFile(const QString& path, TTargetDevice target, TConversionMode mode,
                            std::optional<std::uint8_t> fill) {
  const QString nothingDone = QStringLiteral("Nada foi importado.");
  TReadItems result;
  const std::optional<QByteArray> data = ReadWhole(path, nothingDone, result.problem);
  if (!data) return result;
  std::string_view bytes(data->constData(), static_cast<std::size_t>(data->size()));
  formats::TReadResult records;
  const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                          bytes.size());
  const formats::TFormat format = formats::DetectFormat(raw);
  if (!path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) &&
      format != formats::TFormat::fmBin) {
    records = ReadRecords(raw, format, fill);
    if (!records.ok) {
      result.problem = nothingDone + QLatin1Char('\r') + Shown(path) +
                       (records.line > 0 ? QStringLiteral(":%1: ").arg(records.line)
                                         : QStringLiteral(": ")) +
                       QString::fromStdString(records.error);
      return result;
    }
    bytes = std::string_view(reinterpret_cast<const char*>(records.image.data()),
                             records.image.size());
  }
  const QString noValues = QStringLiteral("O arquivo %1 não tem valores.").arg(Shown(path));
  // Values saved as UTF-16 ("Unicode" on Windows) are text, though every other
  // byte is a NUL. Only ASCII counts: an image may start with FF FE too.
  if (!records.ok && !path.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive) &&
      (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF"))) {
    const lines::TTextBytes text = lines::TextFromBytes(bytes);
    if (text.ok && !IsImageFile(path, text.text) &&
        std::all_of(text.text.begin(), text.text.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
      return ReadValueLines(text.text, target, mode, nothingDone, noValues);
    }
  }
  if (!records.ok && !IsImageFile(path, bytes))
    return ReadValueLines(bytes, target, mode, nothingDone, noValues);
  return ImageFileItems(path, bytes, target, nothingDone, noValues);
}
