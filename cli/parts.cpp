#include "cli/parts.h"

#include <bit>
#include <string>

namespace prombin::cli {

std::optional<logic::TChipShape> PartShape(const catalogue::TDevice& device) {
  const std::uint32_t words = catalogue::ImageBytes(device);
  if (!std::has_single_bit(words)) return std::nullopt;
  logic::TChipShape shape;
  shape.part = std::string(device.part);
  shape.addressLines = std::countr_zero(words);
  shape.dataBits = static_cast<int>(device.bits);
  shape.blank = catalogue::BlankByte(device);
  return shape;
}

std::optional<logic::TChipShape> LookUpPart(std::string_view part) {
  const catalogue::TDevice* device = catalogue::FindDevice(part).device;
  if (device == nullptr) return std::nullopt;
  return PartShape(*device);
}

} // namespace prombin::cli
