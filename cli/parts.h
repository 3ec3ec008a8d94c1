#pragma once

// Parts of the catalogue as the logic library sees them, for the commands
// that read descriptions.

#include "catalogue/catalogue.h"
#include "logic/logic.h"

#include <optional>
#include <string>
#include <string_view>

namespace prombin::cli {

// None when the part's number of words is no power of two.
[[nodiscard]] std::optional<logic::TChipShape> PartShape(const catalogue::TDevice& device);

// A CHIP line's part, for the reader: none when the catalogue has no such part.
[[nodiscard]] std::optional<logic::TChipShape> LookUpPart(std::string_view part);

// $INCLUDE's files for a description read from input, named relative to the
// file that includes them: regular files only (a FIFO or a device would hold
// the read), each up to the library's bound for the whole. Standard input
// ("-") has no folder to find them from: there $INCLUDE is a fault.
[[nodiscard]] logic::TIncludes IncludesOf(const std::string& input);

} // namespace prombin::cli
