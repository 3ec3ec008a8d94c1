#include "cli/parts.h"

namespace prombin::cli {

std::optional<logic::TChipShape> PartShape(const catalogue::TDevice& device) {
  return logic::PartShape(device.part, catalogue::ImageBytes(device),
                          static_cast<int>(device.bits), catalogue::BlankByte(device));
}

std::optional<logic::TChipShape> LookUpPart(std::string_view part) {
  const catalogue::TDevice* device = catalogue::FindDevice(part).device;
  if (device == nullptr) return std::nullopt;
  return PartShape(*device);
}

} // namespace prombin::cli
