#pragma once

// A .jed opened in the Logic window: the fuse map read whole, decoded into
// its equations as a source, and for a combinational one the image it makes
// (inputs to A0.., outputs to D0..). What the reader noticed (a wrong
// checksum, a fuse given twice) comes back as notes, never a refusal. No
// widgets.

#include "fusemap/fusemap.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TJedOpening {
  bool ok = false;
  QString fault;                 // when !ok
  QStringList candidates;        // when !ok because the fuse count fits several parts: their names
  const prombin::fusemap::TDevice* device = nullptr;
  prombin::fusemap::TMode mode = prombin::fusemap::TMode::mdFixed;
  std::string source;            // the equations, a whole source of style
  std::optional<std::vector<std::uint8_t>> image; // a combinational map's
  QString noImage;               // why there is no image
  QStringList notes;
};

// A file's name or first byte says it is a JEDEC file (.jed, .gdj, or STX first).
[[nodiscard]] bool IsJedecFile(const QString& path, std::string_view start);

// bytes: the file as it is on disk (its checksums are checked on its own
// line ends). part: empty, or the part the user named for it.
[[nodiscard]] TJedOpening OpenJedec(std::string_view bytes, std::string_view part,
                                    prombin::fusemap::TSourceStyle style);
