#pragma once

// Values brought into the list from the clipboard or a file, read by the same
// rules as prombin-cli: value lines for text, the dump rules for a .BIN image.
// Either every item or, when anything is wrong, only the message for the user.

#include "core/binimage.h"
#include "core/entry.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string_view>

struct TReadItems {
  QStringList items; // as Add would append them
  QString problem;   // the whole message for the user; empty when items hold the result
};

// Files larger than this are refused before they are read.
inline constexpr qint64 kMaxImportBytes = qint64{16} << 20;

// Text of value lines, as pasted: one value a line, blanks, empty and '#' lines skipped.
[[nodiscard]] TReadItems ReadPastedItems(std::string_view text, prombin::TTargetDevice target,
                                         prombin::TConversionMode mode);

// A file: a .BIN image item by item under the target, or value lines (see
// IsImageFile). A file not named *.bin that holds Intel HEX or S-records (by
// its content) is read as the image from address 0, its gaps filled with fill;
// without a fill a gap is refused with its address range.
[[nodiscard]] TReadItems ReadImportedFile(const QString& path, prombin::TTargetDevice target,
                                          prombin::TConversionMode mode,
                                          std::optional<std::uint8_t> fill = std::nullopt);

// An image's bytes as the items a .BIN import makes of them under the
// target; the size must be a whole number of items.
[[nodiscard]] QStringList ImageItems(std::string_view bytes, prombin::TTargetDevice target);

// A file named *.bin in any case is an image; any other is one only when it
// holds a byte that no text file has (a control character other than blanks
// and line breaks).
[[nodiscard]] bool IsImageFile(const QString& path, std::string_view bytes);
