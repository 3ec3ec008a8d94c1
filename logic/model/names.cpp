// The default names of a PROM's lines, and how many a part has.

#include "logic/logic.h"

#include <bit>
#include <string>

namespace prombin::logic {

TNames DefaultNames(int addressLines, int dataBits) {
  TNames names;
  for (int i = 0; i < addressLines; ++i) names.address.push_back("A" + std::to_string(i));
  for (int i = 0; i < dataBits; ++i) names.data.push_back("D" + std::to_string(i));
  return names;
}

std::optional<TChipShape> PartShape(std::string_view part, std::uint32_t words, int dataBits,
                                    std::optional<std::uint8_t> blank) {
  if (!std::has_single_bit(words)) return std::nullopt;
  return TChipShape{std::string(part), std::countr_zero(words), dataBits, blank};
}

} // namespace prombin::logic
