#pragma once

// The image a run of the Logic window works on: Generate's image of the list
// (padded to the chip), one byte a word of the description's addresses.

#include "logic/logic.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

class QListWidget;
class TChipChoice;

// None, with why (for the user), when the list cannot give it: empty,
// refused as Generate refuses it, or another size than the description
// addresses. forWhat ends "não há imagem para ...". Throws as Generate at an
// item that is not hexadecimal.
[[nodiscard]] std::optional<std::vector<std::uint8_t>>
ImageForLogic(const QListWidget& list, const TChipChoice& chip, const prombin::logic::TLogic& logic,
              const QString& forWhat, QString& why);
