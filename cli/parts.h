#pragma once

// Parts of the catalogue as the logic library sees them, for the commands
// that read descriptions.

#include "catalogue/catalogue.h"
#include "logic/logic.h"

#include <optional>
#include <string_view>

namespace prombin::cli {

// None when the part's number of words is no power of two.
[[nodiscard]] std::optional<logic::TChipShape> PartShape(const catalogue::TDevice& device);

// A CHIP line's part, for the reader: none when the catalogue has no such part.
[[nodiscard]] std::optional<logic::TChipShape> LookUpPart(std::string_view part);

} // namespace prombin::cli
